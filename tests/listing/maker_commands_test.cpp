// The maker group's commands by id: which maker runs, the Dump command that
// joins a dump to the one before it instead of making one, and the region
// break.
#include <gtest/gtest.h>

#include <vector>

#include "config/command_ids.h"
#include "listing/maker_commands.h"
#include "listing/run_from_pane.h"
#include "maker_test_support.h"
#include "platform/lock.h"

namespace kv::testing_maker {
namespace {

class CursorPane final : public MakerPane {
 public:
  bool Selection(Address* start, std::int64_t* length) const override {
    if (selectionLength == 0) return false;
    *start = selectionStart;
    *length = selectionLength;
    return true;
  }
  bool SelectionFixed() const override { return selectionLength != 0; }
  Address CursorAddress() const override { return cursor; }
  DIZA_POS CursorLine() const override { return line; }
  void ClearSelection() override { selectionLength = 0; }
  void MarkupChanged() override {}
  void Repaint() override {}
  bool ShowArrayDialog(ArrayDialogValues&, ArrayDialogChecks&) override { return true; }

  Address selectionStart = kNoAddress;
  std::int64_t selectionLength = 0;
  Address cursor = kNoAddress;
  DIZA_POS line;
};

class CommandDocument : public MakerDocument {
 public:
  CommandDocument() : MakerDocument(std::vector<std::uint8_t>(0x400, 0x90)) {
    EXPECT_TRUE(Code(0x1000, 0, 0x100));
    EXPECT_TRUE(Data(0x2000, 0x100, 0x100));
  }
};

TEST(MakerCommandsTest, OnlyTheMakerGroupsIdsAreMakerCommands) {
  for (std::uint32_t id : {kCmdCode, kCmdByte, kCmdWord, kCmdDword, kCmdQword, kCmdDump, kCmdByteline, kCmdAsciiz,
                           kCmdUnicode, kCmdRegionBreak}) {
    EXPECT_TRUE(IsMakerCommand(id)) << id;
  }
  for (std::uint32_t id : {kCmdName, kCmdCommentLine, kCmdGoTo, kCmdCollapse, 358u, 359u}) EXPECT_FALSE(IsMakerCommand(id)) << id;
  CommandDocument doc;
  CursorPane pane;
  pane.cursor = 0x2000;
  pane.line = {0x2000, kDump};
  EXPECT_FALSE(RunMakerCommand(doc.Doc(), pane, kCmdName));
}

TEST(MakerCommandsTest, EachIdRunsItsMaker) {
  struct Case {
    std::uint32_t id;
    std::uint32_t attributes;  // of the record made at 0x2000, kind and element fields
    std::uint32_t mask;
  };
  for (const Case& c : {Case{kCmdByte, DizaOfKind(kDizaData), 0xF7000000u},
                        Case{kCmdWord, DizaOfKind(kDizaData) | 1u << kDizaElementShift, 0xF7000000u},
                        Case{kCmdDword, DizaOfKind(kDizaData) | 2u << kDizaElementShift, 0xF7000000u},
                        Case{kCmdQword, DizaOfKind(kDizaData) | 3u << kDizaElementShift, 0xF7000000u},
                        Case{kCmdCode, kCode32, 0xFF000000u}}) {
    CommandDocument doc;
    CursorPane pane;
    pane.selectionStart = 0x2000;
    pane.selectionLength = 0x10;
    ASSERT_TRUE(RunMakerCommand(doc.Doc(), pane, c.id)) << c.id;
    LockGuard markup(doc.Doc().MarkupLock());
    const Diza* made = doc.Table().RegionOf(0x2000);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->attributes & c.mask, c.attributes) << c.id;
    EXPECT_EQ(pane.selectionLength, 0) << c.id;
  }
}

TEST(MakerCommandsTest, DumpOnADumpAfterADumpJoinsThem) {
  CommandDocument doc;
  CursorPane pane;
  // Two dumps in the data segment: [2000, 2040) and [2040, 2060) before the
  // rest, with a collapse ending at the second.
  pane.selectionStart = 0x2040;
  pane.selectionLength = 0x20;
  ASSERT_TRUE(RunMakerCommand(doc.Doc(), pane, kCmdDump));
  {
    LockGuard markup(doc.Doc().MarkupLock());
    ASSERT_GE(doc.Table().Find(0x2040), 0);
    ASSERT_TRUE(doc.Doc().Collapses().InsertCollapse(0x2000, 0x2040));
  }
  const Address next = doc.Table().NextRecord(0x2040);
  ASSERT_NE(next, kNoAddress);
  pane.cursor = 0x2040;
  pane.line = {0x2040, kDump};
  ASSERT_TRUE(RunMakerCommand(doc.Doc(), pane, kCmdDump));
  LockGuard markup(doc.Doc().MarkupLock());
  EXPECT_LT(doc.Table().Find(0x2040), 0);
  const _COLLAPSE* collapse = doc.Doc().Collapses().Innermost(0x2000);
  ASSERT_NE(collapse, nullptr);
  EXPECT_EQ(collapse->end, next);
  // The segment's first dump follows the code segment's record: nothing is
  // joined across segments, the record stays.
  pane.cursor = 0x2000;
  pane.line = {0x2000, kDump};
  RunMakerCommand(doc.Doc(), pane, kCmdDump);
  EXPECT_GE(doc.Table().Find(0x2000), 0);
  EXPECT_GE(doc.Table().Find(0x1000), 0);
}

TEST(MakerCommandsTest, RegionBreakInsideACodeLineAndBack) {
  CommandDocument doc;
  CursorPane pane;
  pane.selectionStart = 0x1000;
  pane.selectionLength = 0x10;
  ASSERT_TRUE(RunMakerCommand(doc.Doc(), pane, kCmdCode));
  // A break in the middle of a line starts a code region there.
  pane.cursor = 0x1002;
  pane.line = {0x1000, kCode32};
  ASSERT_TRUE(RunMakerCommand(doc.Doc(), pane, kCmdRegionBreak));
  {
    LockGuard markup(doc.Doc().MarkupLock());
    const std::int32_t i = doc.Table().Find(0x1002);
    ASSERT_GE(i, 0);
    EXPECT_NE(doc.Table().At(i).attributes & kDizaRegionBreak, 0u);
  }
  // On the break's own line it goes again.
  pane.cursor = 0x1002;
  pane.line = {0x1002, doc.Table().At(doc.Table().Find(0x1002)).attributes};
  ASSERT_TRUE(RunMakerCommand(doc.Doc(), pane, kCmdRegionBreak));
  EXPECT_LT(doc.Table().Find(0x1002), 0);
  // Not on a data line.
  pane.cursor = 0x2001;
  pane.line = {0x2000, kDump};
  EXPECT_FALSE(RunMakerCommand(doc.Doc(), pane, kCmdRegionBreak));
}

}  // namespace
}  // namespace kv::testing_maker
