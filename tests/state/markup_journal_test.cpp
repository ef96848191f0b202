// The markup journal: every store reports the changes it made and none it
// refused, and replaying what was reported on a document that started the
// same gives the same markup.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "listing/diza.h"
#include "state_fixture.h"

namespace kv::state_test {
namespace {

// A listener that keeps the stored form of each reported change, in report order.
class Recorder final : public MarkupJournal {
 public:
  void OnMarkupChange(const MarkupChange& change) override { changes.push_back(StoreChange(change)); }
  std::vector<StoredChange> changes;
};

struct Step {
  const char* what;
  std::function<void(FileDocument&)> apply;
  // 0 for a call the store refuses or one that changes nothing.
  int reported;  // changes the step reports
};

// The steps run in order on one document, and later ones rely on earlier ones. "name add, taken"
// needs "helper" from "name add", the toggle off follows the toggle on, and "collapse closed" acts
// on the collapse inserted just before it. The list is static, so both tests run the same steps.
const std::vector<Step>& Steps() {
  static const std::vector<Step> steps = {
      {"region put", [](FileDocument& d) { DizaTable::Of(d)->Put(0x401010, DizaDataRecord(2, 4, false)); }, 1},
      {"region put, same", [](FileDocument& d) { DizaTable::Of(d)->Put(0x401010, DizaDataRecord(2, 4, false)); }, 0},
      {"region outside segments", [](FileDocument& d) { DizaTable::Of(d)->Put(0x300000, kDizaDumpRecord); }, 0},
      {"region at a segment's end mark", [](FileDocument& d) { DizaTable::Of(d)->Put(0x409000, kDizaDumpRecord); }, 0},
      {"region erase at", [](FileDocument& d) { DizaTable::Of(d)->EraseAt(0x401010); }, 1},
      {"region erase range", [](FileDocument& d) {
         // Two puts and one range erase covering both give three reports; the erase counts once
         // even though it spans two records.
         DizaTable::Of(d)->Put(0x401100, kDizaDumpRecord);
         DizaTable::Of(d)->Put(0x401200, DizaCodeRecord(32));
         DizaTable::Of(d)->EraseRange(0x401100, 0x401300);
       }, 3},
      {"name add", [](FileDocument& d) { d.Names().AddName(0x401020, u"helper"); }, 1},
      {"name add, taken", [](FileDocument& d) { d.Names().AddName(0x401030, u"helper"); }, 0},
      {"name add, invalid", [](FileDocument& d) { d.Names().AddName(0x401030, u"9x"); }, 0},
      {"second name of an address", [](FileDocument& d) { d.Names().AddName(0x401020, u"alias", kNameKindFunction); }, 1},
      {"name rename", [](FileDocument& d) { d.Names().RenameName(u"helper", u"helper2"); }, 1},
      {"name delete", [](FileDocument& d) { d.Names().DeleteName(u"start"); }, 1},
      {"name delete, missing", [](FileDocument& d) { d.Names().DeleteName(u"nothing"); }, 0},
      {"line comment", [](FileDocument& d) { d.LineComments().SetComment(0x401020, u"two\nlines"); }, 1},
      {"line comment removed", [](FileDocument& d) { d.LineComments().SetComment(0x401000, nullptr); }, 1},
      {"line comment removed, none", [](FileDocument& d) { d.LineComments().SetComment(0x401004, u""); }, 0},
      {"on-line comment", [](FileDocument& d) { d.OnlineComments().SetComment(0x405000, u"on the line"); }, 1},
      {"bookmark", [](FileDocument& d) { d.Bookmarks().SetBookmark(0x401020, u"look", 2); }, 1},
      {"bookmark toggle on", [](FileDocument& d) { d.Bookmarks().ToggleBookmark(0x401030); }, 1},
      {"bookmark toggle off", [](FileDocument& d) { d.Bookmarks().ToggleBookmark(0x401030); }, 1},
      {"bookmarks in a range", [](FileDocument& d) {
         // One report for setting the bookmark and one for removing the range around it.
         d.Bookmarks().SetBookmark(0x410010, u"", 0);
         d.Bookmarks().RemoveBookmarks(0x410000, 0x410020);
       }, 2},
      {"collapse", [](FileDocument& d) { d.Collapses().InsertCollapse(0x401000, 0x401100); }, 1},
      {"collapse, taken start", [](FileDocument& d) { d.Collapses().InsertCollapse(0x401000, 0x401200); }, 0},
      {"collapse closed", [](FileDocument& d) { d.Collapses().Toggle(0x401000); }, 1},
      {"collapse close, closed", [](FileDocument& d) { d.Collapses().Close(0x401000); }, 0},
      {"collapse opened around", [](FileDocument& d) { d.Collapses().OpenAround(0x401010); }, 1},
      {"collapses in a range", [](FileDocument& d) {
         // The removal range lies inside the inserted collapse rather than over its start, and it
         // still counts as one report.
         d.Collapses().InsertCollapse(0x405000, 0x405100);
         d.Collapses().RemoveCollapses(0x405080, 0x405090);
       }, 2},
      {"found string", [](FileDocument& d) { ScanStringzThread::Of(d)->AddString(0x410020, 12, 1); }, 1},
      {"found string, taken", [](FileDocument& d) { ScanStringzThread::Of(d)->AddString(0x410020, 9, 2); }, 0},
      {"found string removed", [](FileDocument& d) {
         // Add then remove at the same address: two reports, and the string ends absent.
         ScanStringzThread::Of(d)->AddString(0x410040, 10, 2);
         ScanStringzThread::Of(d)->RemoveString(0x410040);
       }, 2},
      {"found string removed, none there", [](FileDocument& d) { ScanStringzThread::Of(d)->RemoveString(0x410041); }, 0},
      {"history", [](FileDocument& d) {
         // Two records and one GoBack, each reporting once: three in all.
         d.BackHistory().Record(DIZA_POS{0x401000, 0});
         d.BackHistory().Record(DIZA_POS{0x405000, 3});
         d.BackHistory().GoBack();
       }, 3},
      {"history, held", [](FileDocument& d) { d.BackHistory().Record(DIZA_POS{0x401000, 0}); }, 0},
  };
  return steps;
}

// Two documents opened from the same bytes with no state path start with equal markup. Only the
// first reports to the recorder, and its recorded changes are replayed on the second. The per-step
// count catches a store that reports a no-op or misses a change; the final comparison catches a
// report that does not replay to the same markup.
TEST(MarkupJournal, StoresReportWhatTheyChangedAndReplayGivesTheSameMarkup) {
  test_support::TempFile file("/tmp/kvjournal-XXXXXX", FileBytes());
  OpenedDocument made(file.Path(), "");
  OpenedDocument replayed(file.Path(), "");
  ASSERT_TRUE(made.Started() && replayed.Started());
  // Equal starting markup is what makes the final comparison meaningful.
  ASSERT_EQ(CaptureMarkup(made.Doc()), CaptureMarkup(replayed.Doc()));
  Recorder recorder;
  made.Doc().AttachJournal(&recorder);
  for (const Step& step : Steps()) {
    SCOPED_TRACE(step.what);
    // Counts are taken relative to this step's start, since the recorder keeps every earlier
    // change.
    const std::size_t before = recorder.changes.size();
    step.apply(made.Doc());
    EXPECT_EQ(recorder.changes.size() - before, static_cast<std::size_t>(step.reported));
  }
  // Detached before replay so the first document's journal stays exactly what the steps produced.
  made.Doc().AttachJournal(nullptr);
  // Replay follows report order; each stored change must be accepted.
  for (const StoredChange& change : recorder.changes) EXPECT_TRUE(ReplayChange(replayed.Doc(), change));
  const MarkupSnapshot expected = CaptureMarkup(made.Doc());
  EXPECT_EQ(CaptureMarkup(replayed.Doc()), expected);
  // The steps left something of every kind to compare.
  EXPECT_FALSE(expected.names.empty() || expected.lineComments.empty() || expected.onlineComments.empty() ||
               expected.bookmarks.empty() || expected.collapses.empty() || expected.strings.empty() ||
               expected.history.empty());
}

// One name is added while the recorder is attached; then every step runs after detaching. Exactly
// that one change, "heard" at 0x401040, must be the only thing recorded.
TEST(MarkupJournal, NothingIsReportedWithoutAListenerOrAfterItLeft) {
  test_support::TempFile file("/tmp/kvjournal-XXXXXX", FileBytes());
  OpenedDocument opened(file.Path(), "");
  Recorder recorder;
  opened.Doc().AttachJournal(&recorder);
  opened.Doc().Names().AddName(0x401040, u"heard");
  opened.Doc().AttachJournal(nullptr);
  for (const Step& step : Steps()) step.apply(opened.Doc());
  ASSERT_EQ(recorder.changes.size(), 1u);
  EXPECT_EQ(recorder.changes[0].text, u"heard");
  EXPECT_EQ(recorder.changes[0].address, 0x401040);
}

}  // namespace
}  // namespace kv::state_test
