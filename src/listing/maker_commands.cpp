/*
 * Maps the maker group's command ids to makers and runs them on a pane. IsMakerCommand accepts the
 * same ids MakerFor builds, plus the region break. RunMakerCommand sends the region break to
 * RegionBreak and lets a Dump without a selection try JoinDumps first. Every other id goes to the
 * new maker's RunFromPane.
 */
#include "listing/maker_commands.h"

#include <memory>

#include "config/command_ids.h"
#include "document/file_document.h"
#include "listing/b_maker_data.h"
#include "listing/b_maker_stringz.h"
#include "listing/maker_byteline.h"
#include "listing/maker_code.h"
#include "listing/maker_dump.h"
#include "listing/run_from_pane.h"

namespace kv {
namespace {

// Builds a new maker for each run with its default settings, so Byteline uses 16 bytes per line;
// an id with no maker, the region break among them, gives nullptr.
std::unique_ptr<BMaker> MakerFor(FileDocument& document, std::uint32_t id) {
  switch (id) {
    case kCmdCode: return std::make_unique<MakerCode>(document);
    case kCmdByte: return std::make_unique<MakerByte>(document);
    case kCmdWord: return std::make_unique<MakerWord>(document);
    case kCmdDword: return std::make_unique<MakerDword>(document);
    case kCmdQword: return std::make_unique<MakerQword>(document);
    case kCmdDump: return std::make_unique<MakerDump>(document);
    case kCmdByteline: return std::make_unique<MakerByteline>(document);
    case kCmdAsciiz: return std::make_unique<MakerAsciiz>(document);
    case kCmdUnicode: return std::make_unique<MakerUnicode>(document);
    default: return nullptr;
  }
}

}  // namespace

bool IsMakerCommand(std::uint32_t id) {
  switch (id) {
    case kCmdCode: case kCmdByte: case kCmdWord: case kCmdDword: case kCmdQword:
    case kCmdDump: case kCmdByteline: case kCmdAsciiz: case kCmdUnicode: case kCmdRegionBreak:
      return true;
    default:
      return false;
  }
}

bool RunMakerCommand(FileDocument& document, MakerPane& pane, std::uint32_t id) {
  if (id == kCmdRegionBreak) return RegionBreak(document, pane);
  if (id == kCmdDump) {
    Address start = kNoAddress;
    std::int64_t length = 0;
    // A join is tried only when Selection reports none; a failed join falls through to a normal
    // Dump make.
    if (!pane.Selection(&start, &length) && JoinDumps(document, pane)) return true;
  }
  std::unique_ptr<BMaker> maker = MakerFor(document, id);
  return maker != nullptr && maker->RunFromPane(pane);
}

}  // namespace kv
