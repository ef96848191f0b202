// WalkLineText: the plain text form of one walked listing line.
//
// The command-line listing and the line find need a listing line as text
// without the zones of the listing window: its address, its kind, its bytes
// and its text. Kinds by line group: "comment" (a line comment line), "name",
// "online" (an on-line comment line under the body), and for body lines the
// region kind: "code", "data", "dump", "bytes" (byte lines), "string". A body
// line also carries the first line of its address's on-line comment, which
// the listing shows to the right of the body text.
//
// A body line's text and bytes come from the line kind of the region that
// holds the address now (the position's word only tells which line of the
// address it is). MakeWalkLineText reads the markup: the caller holds the
// document's markup lock, as any walker does.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "document/diza_pos.h"
#include "foundation/strings.h"
#include "foundation/types.h"

namespace kv {

class FileDocument;

struct WalkLineText {
  Address address = kNoAddress;
  StringW addressText;
  const char* kind = "";
  std::vector<std::uint8_t> bytes;  // body lines only
  StringW text;
  StringW online;  // body lines: the first line of the on-line comment
};

// The kind name of a line word ("" for a word that names no line).
const char* DizaLineKindName(std::uint32_t word);

// The text form of the line at position; false (and out cleared) for the
// empty position or a position that names no line.
bool MakeWalkLineText(FileDocument& document, const DIZA_POS& position, WalkLineText* out);

// One line of UTF-8 text: address, kind, bytes (two upper-case hexadecimal
// digits each) and text separated by tabs, then a tab and "; " with the
// on-line comment when the body line has one. No line end.
std::string FormatWalkLine(const WalkLineText& line);

}  // namespace kv
