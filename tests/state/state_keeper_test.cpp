// A document's saved state through the open flow's end: every kind of markup
// comes back exactly, from the journal of changes and from a snapshot; a
// state that cannot be used is set aside and the file opens without it; a
// second document of the same file leaves the first one's state alone; a
// state of a changed file is not applied.
#include <gtest/gtest.h>
#include <utime.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "listing/diza.h"
#include "state_fixture.h"

namespace kv::state_test {
namespace {

// One markup kind: a label for the trace and the commands that change it.
struct KindRow {
  const char* kind;
  std::function<void(FileDocument&)> change;
};

// One change of every kind of markup, as the user's commands make them.
const std::vector<KindRow>& KindRows() {
  // Each row changes markup that StandardParse already made. For example, "names" renames "start"
  // and deletes "second_code", both added by that parse.
  static const std::vector<KindRow> rows = {
      {"regions", [](FileDocument& d) {
         DizaTable::Of(d)->Put(0x401010, DizaDataRecord(2, 4, false));
         DizaTable::Of(d)->Put(0x405020, DizaAsciizRecord(12, 1));
         DizaTable::Of(d)->EraseAt(0x405000);
       }},
      {"names", [](FileDocument& d) {
         d.Names().AddName(0x401020, u"helper");
         d.Names().AddName(0x401020, u"alias", kNameKindFunction);
         d.Names().RenameName(u"start", u"entry");
         d.Names().DeleteName(u"second_code");
       }},
      {"line comments", [](FileDocument& d) {
         d.LineComments().SetComment(0x401020, u"two\nlines");
         d.LineComments().SetComment(0x401000, nullptr);
       }},
      {"on-line comments", [](FileDocument& d) { d.OnlineComments().SetComment(0x405000, u"\U0001F600 on the line"); }},
      {"bookmarks", [](FileDocument& d) {
         d.Bookmarks().SetBookmark(0x401020, u"look", 2);
         d.Bookmarks().ToggleBookmark(0x410000);
       }},
      {"collapses", [](FileDocument& d) {
         d.Collapses().InsertCollapse(0x401000, 0x401100);
         // Toggle closes the first collapse, so its open-or-closed flag must come back too.
         d.Collapses().Toggle(0x401000);
         d.Collapses().InsertCollapse(0x405000, 0x405080);
       }},
      {"found strings", [](FileDocument& d) { ScanStringzThread::Of(d)->AddString(0x410020, 12, 2); }},
      {"history", [](FileDocument& d) {
         d.BackHistory().Record(DIZA_POS{0x401000, 0});
         d.BackHistory().Record(DIZA_POS{0x405000, 3});
         d.BackHistory().Record(DIZA_POS{0x410000, 1});
         // GoBack after three records, so the position within the history must come back as well.
         d.BackHistory().GoBack();
       }},
  };
  return rows;
}

// Each test gets a new folder holding the state and a temporary file of FileBytes(); State() is
// the state's path in that folder.
class StateKeeperTest : public ::testing::Test {
 protected:
  TempFolder folder_;
  test_support::TempFile file_{"/tmp/kvkeeper-XXXXXX", FileBytes()};
  std::string State() const { return folder_.Path() + "file.kvstate"; }
};

TEST_F(StateKeeperTest, EveryKindOfMarkupComesBackExactly) {
  for (const KindRow& row : KindRows()) {
    for (const bool snapshot : {false, true}) {
      SCOPED_TRACE(std::string(row.kind) + (snapshot ? ", from a snapshot" : ", from the changes"));
      // The previous round's state is removed, so each round restores only what it wrote itself.
      std::remove(State().c_str());
      MarkupSnapshot expected;
      {
        OpenedDocument first(file_.Path(), State());
        ASSERT_TRUE(first.Started());
        ASSERT_NE(first.Keeper(), nullptr);
        // Saving must hold before the row runs, or its changes would not reach the journal.
        ASSERT_TRUE(first.Keeper()->Saving()) << first.LogText();
        const MarkupSnapshot parsed = CaptureMarkup(first.Doc());
        row.change(first.Doc());
        expected = CaptureMarkup(first.Doc());
        // Guards against a row that changes nothing, which would pass the restore check on parse
        // output alone.
        ASSERT_FALSE(expected == parsed) << "the row changed nothing";
        // Shows the row's changes reached the state's journal before any close.
        EXPECT_GT(first.Keeper()->WrittenChanges(), 0);
        // Closing after the scans' end writes the snapshot (the journal is
        // then empty); without it the document ends as in a crash, its
        // changes only in the journal.
        if (snapshot) first.Close();
      }
      OpenedDocument second(file_.Path(), State());
      // Restored in both rounds, whether the markup came from the journal or from the snapshot.
      ASSERT_TRUE(second.Keeper()->Restored()) << second.LogText();
      EXPECT_TRUE(CaptureMarkup(second.Doc()) == expected);
      // Restored with the scans' results: no scan starts.
      EXPECT_EQ(second.Doc().IsRestored(), snapshot);
      EXPECT_EQ(second.LogText().find("The file is restored") != std::string::npos, snapshot) << second.LogText();
    }
  }
}

// The first document saves one name and closes. The second restores it, renames it, adds a comment
// and closes. The third must see all of it, so changes made on top of a restore are saved again.
TEST_F(StateKeeperTest, ChangesAfterARestoreAreKeptToo) {
  {
    OpenedDocument first(file_.Path(), State());
    first.Doc().Names().AddName(0x401020, u"one");
    first.Keeper()->SaveIfStale();
    first.Close();
  }
  MarkupSnapshot expected;
  {
    OpenedDocument second(file_.Path(), State());
    ASSERT_TRUE(second.Keeper()->Restored());
    second.Doc().Names().RenameName(u"one", u"two");
    second.Doc().LineComments().SetComment(0x401020, u"after the restore");
    expected = CaptureMarkup(second.Doc());
    second.Close();
  }
  OpenedDocument third(file_.Path(), State());
  EXPECT_TRUE(CaptureMarkup(third.Doc()) == expected);
  // The renamed name keeps the address of the name it replaced.
  EXPECT_EQ(third.Doc().Names().AddressOfName(u"two"), 0x401020);
}

TEST_F(StateKeeperTest, ADamagedStateIsSetAsideAndTheFileOpensWithoutIt) {
  {
    // The scope closes the stream, so the bytes are on disk before ReadFile reads them.
    std::ofstream(State(), std::ios::binary) << "SQLite format 3 - but not really; a damaged state";
  }
  const std::string damaged = ReadFile(State());
  OpenedDocument opened(file_.Path(), State());
  ASSERT_TRUE(opened.Started());
  EXPECT_TRUE(opened.Doc().IsReady());
  EXPECT_FALSE(opened.Doc().IsRestored());
  const std::string log = opened.LogText();
  EXPECT_NE(log.find("The saved state " + State() + " is not used: it is damaged or no database"), std::string::npos)
      << log;
  // Kept aside byte for byte; a fresh state took its place and is saving.
  const std::vector<std::string> aside = folder_.Files("file.kvstate.refused-");
  // Exactly one file has the refused- prefix; Files skips -wal files.
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_NE(log.find("it is kept as " + folder_.Path() + aside[0]), std::string::npos) << log;
  EXPECT_EQ(ReadFile(folder_.Path() + aside[0]), damaged);
  EXPECT_TRUE(opened.Keeper()->Saving());
  // The parse ran as usual: "start" from StandardParse is at 0x401000.
  EXPECT_EQ(opened.Doc().Names().AddressOfName(u"start"), 0x401000);
}

// The second document opens the same state path while the first is still open, so it does not
// save. Its name changes must never reach the state; the first's later comment must.
TEST_F(StateKeeperTest, TwoDocumentsOfOneFileKeepOneState) {
  OpenedDocument first(file_.Path(), State());
  first.Doc().Names().AddName(0x401020, u"firsts");
  OpenedDocument second(file_.Path(), State());
  EXPECT_FALSE(second.Keeper()->Saving());
  EXPECT_NE(second.LogText().find("is used by another document"), std::string::npos) << second.LogText();
  second.Doc().Names().AddName(0x401030, u"seconds");
  second.Doc().Names().DeleteName(u"start");
  first.Doc().LineComments().SetComment(0x401020, u"still the first's");
  const MarkupSnapshot expected = CaptureMarkup(first.Doc());
  // The second closes before the first, so the first's close is the last to touch the state.
  second.Close();
  first.Close();
  OpenedDocument third(file_.Path(), State());
  ASSERT_TRUE(third.Keeper()->Restored()) << third.LogText();
  EXPECT_TRUE(CaptureMarkup(third.Doc()) == expected);
  // The second document's added name is absent, so its changes were never stored.
  EXPECT_EQ(third.Doc().Names().AddressOfName(u"seconds"), kNoAddress);
}

TEST_F(StateKeeperTest, AStateOfAChangedFileIsNotApplied) {
  {
    OpenedDocument first(file_.Path(), State());
    first.Doc().Names().AddName(0x401020, u"helper");
    first.Close();
  }
  // Same size, one byte different, a later time.
  std::vector<std::uint8_t> bytes = FileBytes();
  // One byte is flipped; the file keeps its size.
  bytes[0x9000] ^= 0xFF;
  std::ofstream(file_.Path(), std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // A later time as well, so the file's time and its content both differ from the state's.
  utimbuf later{2000000000, 2000000000};
  ASSERT_EQ(utime(file_.Path().c_str(), &later), 0);
  {
    OpenedDocument second(file_.Path(), State());
    EXPECT_FALSE(second.Keeper()->Restored());
    const std::string log = second.LogText();
    EXPECT_NE(log.find("is not applied: the file changed since (its content changed)"), std::string::npos) << log;
    EXPECT_EQ(second.Doc().Names().AddressOfName(u"helper"), kNoAddress);
    // A fresh state for the changed file replaces the old one and is saving.
    EXPECT_TRUE(second.Keeper()->Saving());
    second.Close();
  }
  const std::vector<std::string> stale = folder_.Files("file.kvstate.stale-");
  ASSERT_EQ(stale.size(), 1u);
  // The state set aside still holds the work done on the old file.
  {
    // The set-aside file is opened directly with FileState, outside any document.
    FileState aside(folder_.Path() + stale[0]);
    MarkupSnapshot kept;
    std::vector<StoredChange> changes;
    aside.ReadMarkup(kept, changes);
    // "helper" may sit in the snapshot's names or in the journal's changes, so both are searched.
    bool helper = false;
    for (const SavedText& name : kept.names) helper = helper || name.text == u"helper";
    for (const StoredChange& change : changes) helper = helper || change.text == u"helper";
    EXPECT_TRUE(helper);
  }
  // A touched file whose content is the same keeps its state.
  {
    // This state is written for the file's current content and holds "kept".
    OpenedDocument third(file_.Path(), State());
    third.Doc().Names().AddName(0x401040, u"kept");
    third.Close();
  }
  // Only the times change; the content stays as the state recorded it.
  utimbuf touched{2100000000, 2100000000};
  ASSERT_EQ(utime(file_.Path().c_str(), &touched), 0);
  OpenedDocument fourth(file_.Path(), State());
  // Restored although the time is newer, because the content is unchanged.
  EXPECT_TRUE(fourth.Keeper()->Restored()) << fourth.LogText();
  EXPECT_EQ(fourth.Doc().Names().AddressOfName(u"kept"), 0x401040);
}

TEST_F(StateKeeperTest, AFileChangedBetweenItsSamplesIsToldByItsWholeContent) {
  // Larger than the samples of the identity cover: a byte between two of
  // them changes only the hash of the whole content.
  std::vector<std::uint8_t> bytes(3 << 20);
  // 3 << 20 bytes filled with 48 blocks of 0x10000 bytes, each seeded by i >> 16, which is the
  // block's index 0 to 47.
  for (std::size_t i = 0; i < bytes.size(); i += FileBytes().size()) {
    const std::vector<std::uint8_t> block = FileBytes(static_cast<std::uint8_t>(i >> 16));
    std::copy(block.begin(), block.end(), bytes.begin() + static_cast<std::ptrdiff_t>(i));
  }
  test_support::TempFile big("/tmp/kvkeeper-big-XXXXXX", bytes);
  {
    OpenedDocument first(big.Path(), State());
    first.Doc().Names().AddName(0x401020, u"helper");
    first.Close();
  }
  // Flips the byte at (1 << 20) + 10000 = 1058576.
  bytes[(1 << 20) + 10000] ^= 0xFF;
  std::ofstream(big.Path(), std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  utimbuf later{2000000000, 2000000000};
  ASSERT_EQ(utime(big.Path().c_str(), &later), 0);
  OpenedDocument second(big.Path(), State());
  EXPECT_FALSE(second.Keeper()->Restored());
  const std::string log = second.LogText();
  EXPECT_NE(log.find("is not applied: the file changed since (it was modified after the state was saved)"),
            std::string::npos)
      << log;
  EXPECT_EQ(second.Doc().Names().AddressOfName(u"helper"), kNoAddress);
  // The old state is still set aside as stale.
  EXPECT_EQ(folder_.Files("file.kvstate.stale-").size(), 1u);
}

TEST_F(StateKeeperTest, DiscardRemovesTheStateAndNoRestoreKeepsTheOldOneAside) {
  {
    OpenedDocument first(file_.Path(), State());
    first.Doc().Names().AddName(0x401020, u"helper");
    first.Close();
  }
  {
    // Restore is off, so the saved "helper" is not applied and the old state is moved aside with
    // the replaced- prefix.
    OpenedDocument afresh(file_.Path(), State(), false);
    EXPECT_EQ(afresh.Doc().Names().AddressOfName(u"helper"), kNoAddress);
    EXPECT_EQ(folder_.Files("file.kvstate.replaced-").size(), 1u);
    afresh.Close(StateCloseChoice::kDiscard);
  }
  // Files matches by prefix, so this count includes the state itself and anything set aside. A
  // count of one means the discarded state is gone and only the replaced one remains.
  EXPECT_TRUE(folder_.Files("file.kvstate").size() == 1u) << "only the replaced state is left";
}

}  // namespace
}  // namespace kv::state_test
