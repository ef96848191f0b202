// The list panes headless: the names filter matching nothing and cleared
// again, the name order switched by a header click, double-clicks on the
// address and result columns, Shift+Delete in the strings pane, the copy of
// a result pane with its failure line, the bookmark note's dialog hook, and
// pictures of the names and segments panes of a real executable.
//
// The document is an idle one over a code segment; the listing that the
// double-clicks move is a FileDizaPane fed by the headless window's queue.
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include "app_test_support.h"
#include "config/command_ids.h"
#include "document/messages.h"
#include "platform/lock.h"
#include "scans/find_state.h"
#include "scans/scan_stringz_thread.h"
#include "session/activities.h"
#include "support/idle_document.h"
#include "ui/file_pane.h"
#include "ui/file_tabber.h"
#include "ui/lists/bookmark_pane.h"
#include "ui/lists/global_name_pane.h"
#include "ui/lists/result_pane.h"
#include "ui/lists/segment_list_pane.h"
#include "ui/lists/stringz_pane.h"
#include "ui/listing/file_diza_pane.h"
#include "ui/v_app.h"

using kv::Address;
using namespace kv::ui;

namespace {

// kCode is the load address of the one code segment, which covers all 0x10000 file bytes; name i
// sits at kCode + i * 16.
constexpr Address kCode = 0x10000;
// 3000 names at 16-byte steps end at kCode + 0xBB70, so every name falls inside the segment.
// Because 3000 is a multiple of 5, exactly kNames / 5 = 600 of them get the "fn_" prefix.
constexpr int kNames = 3000;

// Widens each char to one char16_t, which is right only for ASCII input such as the digits from
// std::to_string.
std::u16string U16(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

// An idle document over a temporary file, with the code segment and kNames names. ok reports
// whether every setup step succeeded.
class ListDocument final : public kv::test_support::IdleDocument {
 public:
  ListDocument()
      : IdleDocument(QDir::tempPath().toStdString() + "/korvane-lists-XXXXXX", std::vector<std::uint8_t>(0x10000, 0x90)) {
    // The stringz and find tests below reach these objects through ScanStringzThread::Of and
    // FindState::Of, so the services must make them.
    kv::DocumentServices services = kv::test_support::IdleServices();
    services.makeStringScan = [](kv::FileDocument& d) { return kv::ScanStringzThread::Make(d); };
    services.makeFindResults = [](kv::FileDocument& d) { return kv::FindState::Make(d); };
    Open(services, 32);
    // The && stops at the first failing step. Code maps file offset 0, length 0x10000, at kCode.
    ok = Started() && Code(kCode, 0, 0x10000);
    // Every fifth name a function of the reference scan; the texts do not
    // sort as the addresses do.
    for (int i = 0; i < kNames && ok; ++i) {
      // The letter counts down while i counts up. For example, i = 0 gives "fn_k0" (3000 % 26 =
      // 10) and i = 1 gives "label_j1", so sorting by text differs from sorting by address.
      const std::u16string text = (i % 5 == 0 ? u"fn_" : u"label_") + std::u16string(1, u'a' + (kNames - i) % 26) +
                                  U16(std::to_string(i));
      // ok is part of the loop condition, so a failed AddName ends the loop and leaves ok false.
      ok = Doc().Names().AddName(kCode + i * 16, text.c_str(), i % 5 == 0 ? kv::kNameKindFunction : kv::kNameKindUser);
    }
  }
  // Only the first test checks this flag; the others assume the setup worked.
  bool ok = false;
};

// A journal that keeps every markup change it is told of, in arrival order, so a test can check
// the kind, operation and address.
class Recorder final : public kv::MarkupJournal {
 public:
  void OnMarkupChange(const kv::MarkupChange& change) override { changes.push_back(change); }
  std::vector<kv::MarkupChange> changes;
};

// A copy target that keeps the last text it was given and returns the flag set at construction, so
// a copy can be made to succeed or fail.
class TextTarget final : public kv::ResultCopyTarget {
 public:
  explicit TextTarget(bool accept) : accept_(accept) {}
  // Each call overwrites text_, so only the last copy is kept.
  bool PutText(std::u16string_view text) override {
    text_ = QString::fromStdU16String(std::u16string(text));
    return accept_;
  }
  QString text_;

 private:
  bool accept_;
};

// The document, the listing the double-clicks move, and one list pane.
template <typename Pane>
struct Fixture {
  // Members are built in declaration order and destroyed in reverse, so the panes are always
  // destroyed before the document they are attached to.
  ListDocument document;
  FileDizaPane listing;
  Pane pane;

  template <typename... Args>
  explicit Fixture(Args&&... args) : pane(std::forward<Args>(args)...) {
    listing.resize(700, 300);
    listing.AttachDocument(&document.Doc());
    // Routes the document's listing messages to this listing pane, so a double-click that goes to
    // an address moves the cursor that ListingAddress reads.
    document.Window().Queue().SetListing([this](const kv::Message& m) { listing.OnMessage(m); });
    pane.resize(600, 400);
    pane.AttachDocument(&document.Doc());
    pane.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pane));
  }
  // Returns the centre of column zone `column` in visible row `row`, counted from the top row. The
  // horizontal scroll is subtracted so the point lands on the drawn cell.
  QPoint At(int row, std::uint32_t column) {
    const BZone* zone = pane.Line().ZoneById(column);
    return QPoint(zone->Left() + zone->Width() / 2 - pane.HorizontalOffset(), pane.RowY(row));
  }
  // No scroll offset is subtracted here, and y is the middle of the header widget.
  QPoint HeaderAt(std::uint32_t column) {
    const BZone* zone = pane.Line().ZoneById(column);
    return QPoint(zone->Left() + zone->Width() / 2, pane.Header()->height() / 2);
  }
  // The address of the row under the listing's cursor.
  Address ListingAddress() { return listing.Page().Row(listing.Page().Cursor()).position.address; }
};

// Grabs the widget into a PNG under KORVANE_PICTURE_DIR. A failed save returns an empty string,
// which callers check with isEmpty.
QString Save(QWidget* widget, const char* name) {
  const QString path = QString(KORVANE_PICTURE_DIR) + "/" + name;
  return widget->grab().save(path) ? path : QString();
}

}  // namespace

class ListPanesTest : public QObject {
  Q_OBJECT

 private slots:
  void aFilterMatchingNothingThenClearedRestoresTheRowsAndTheCurrentRow();
  void theFilterKeepsMatchingNamesAndRefusesOtherCharacters();
  void switchingTheNameOrderKeepsTheListAtTheTop();
  void aDoubleClickOnTheAddressGoesThereAndFocusesTheListing();
  void aDoubleClickOnTheResultColumnDoesNothing();
  void shiftDeleteRemovesTheCurrentString();
  void copyOfAResultPaneAndItsFailureLine();
  void theBookmarkNoteGoesThroughTheDialogHook();
  void theActiveFindPaneTakesTheTabImage();
  void picturesOfAnExecutable();
};

void ListPanesTest::aFilterMatchingNothingThenClearedRestoresTheRowsAndTheCurrentRow() {
  Fixture<GlobalNamePane> f;
  QVERIFY(f.document.ok);
  QCOMPARE(f.pane.RowCount(), kNames);
  // Remembers the address of row 1234 so the test can prove the same name is current again once
  // the filter is cleared.
  f.pane.Rows().SetCurrent(1234);
  const Address current = f.pane.RowAt(1234).address;
  // No name holds four q's in a row; each name has only one letter after its prefix, so the filter
  // leaves zero rows.
  QTest::keyClicks(f.pane.FilterEdit(), "qqqq");
  QCOMPARE(f.pane.FilterEdit()->text(), QString("qqqq"));
  QCOMPARE(f.pane.RowCount(), 0);
  // With no rows, the current row is -1.
  QCOMPARE(f.pane.Rows().Current(), -1);
  f.pane.grab();  // painting an empty filtered list reads nothing
  f.pane.FilterEdit()->clear();
  QCOMPARE(f.pane.RowCount(), kNames);
  QCOMPARE(f.pane.Rows().Current(), 1234);
  QCOMPARE(f.pane.RowAt(f.pane.Rows().Current()).address, current);
  // After the filter is cleared, the restored current row is also scrolled into view.
  QVERIFY(f.pane.Rows().TopRow() <= 1234 && 1234 < f.pane.Rows().TopRow() + f.pane.VisibleRows());
}

void ListPanesTest::theFilterKeepsMatchingNamesAndRefusesOtherCharacters() {
  Fixture<GlobalNamePane> f;
  f.pane.Rows().SetCurrent(500);
  const Address current = f.pane.RowAt(500).address;  // an "fn_" name: 500 % 5 == 0
  QTest::keyClicks(f.pane.FilterEdit(), "FN_ e!");    // the blank and '!' are no name characters
  // The blank and '!' are dropped but the upper case is kept. The check below lowercases the
  // names, so matching ignores case.
  QCOMPARE(f.pane.FilterEdit()->text(), QString("FN_e"));
  QVERIFY(f.pane.RowCount() > 0);
  for (std::int32_t row = 0; row < f.pane.RowCount(); ++row) {
    const QString text = QString::fromStdU16String(std::u16string(f.pane.RowAt(row).text));
    QVERIFY2(text.toLower().contains("fn_e"), qPrintable(text));
  }
  f.pane.FilterEdit()->setText("fn_");
  // Only the 600 "fn_" names contain that text; no "label_" name does.
  QCOMPARE(f.pane.RowCount(), kNames / 5);
  // The current row is the name it was before the filter.
  QCOMPARE(f.pane.RowAt(f.pane.Rows().Current()).address, current);
}

void ListPanesTest::switchingTheNameOrderKeepsTheListAtTheTop() {
  Fixture<GlobalNamePane> f;
  // Moves the top row off 0, so the checks below can show the order switch scrolls back to the
  // top.
  for (int i = 0; i < 5; ++i) QTest::keyClick(&f.pane, Qt::Key_PageDown);
  QVERIFY(f.pane.Rows().TopRow() > 0);
  QTest::mouseClick(f.pane.Header(), Qt::LeftButton, {}, f.HeaderAt(GlobalNamePane::kName));
  QCOMPARE(f.pane.Order(), kv::NameOrder::kText);
  QCOMPARE(f.pane.SortColumn(), std::uint32_t{GlobalNamePane::kName});
  QCOMPARE(f.pane.Rows().TopRow(), 0);
  QCOMPARE(f.pane.Rows().Current(), 0);
  for (std::int32_t row = 1; row < 50; ++row) {
    // The check is strictly increasing because the numeric suffixes make every name unique.
    QVERIFY(std::u16string_view(f.pane.RowAt(row - 1).text) < std::u16string_view(f.pane.RowAt(row).text));
  }
  // The mark column is not sortable: a click there changes nothing.
  QTest::mouseClick(f.pane.Header(), Qt::LeftButton, {}, f.HeaderAt(GlobalNamePane::kMark));
  QCOMPARE(f.pane.Order(), kv::NameOrder::kText);
  QTest::mouseClick(f.pane.Header(), Qt::LeftButton, {}, f.HeaderAt(GlobalNamePane::kAddress));
  QCOMPARE(f.pane.Order(), kv::NameOrder::kAddress);
  // In address order, the first row is name 0, at kCode.
  QCOMPARE(f.pane.RowAt(0).address, kCode);
}

void ListPanesTest::aDoubleClickOnTheAddressGoesThereAndFocusesTheListing() {
  Fixture<GlobalNamePane> f;
  QSignalSpy focus(&f.pane, &BMultiList::listingFocusWanted);
  QTest::keyClick(&f.pane, Qt::Key_PageDown);
  // Row 3 is counted from the top row that PageDown moved.
  QTest::mouseDClick(&f.pane, Qt::LeftButton, {}, f.At(3, GlobalNamePane::kName));
  QCOMPARE(focus.count(), 0);  // the name column has no action
  QTest::mouseDClick(&f.pane, Qt::LeftButton, {}, f.At(3, GlobalNamePane::kAddress));
  // Since the top row is past 0 in address order, the target lies above kCode.
  const Address target = f.pane.RowAt(f.pane.Rows().TopRow() + 3).address;
  QVERIFY(target > kCode);
  QCOMPARE(focus.count(), 1);
  QCOMPARE(f.ListingAddress(), target);
}

void ListPanesTest::aDoubleClickOnTheResultColumnDoesNothing() {
  ActiveFindPanes panes;
  std::vector<std::uint32_t> lines;
  Fixture<FindPane> f(0, panes);
  kv::FindResult& list = kv::FindState::Of(f.document.Doc())->Result(0);
  // The results are added out of address order, at +0x40 and then +0x20.
  list.AddResult(kv::DIZA_POS{kCode + 0x40, 0}, u"nop", 0, 3);
  list.AddResult(kv::DIZA_POS{kCode + 0x20, 0}, u"nop", 0, 3);
  f.pane.Refill();
  QCOMPARE(f.pane.RowCount(), 2);
  QSignalSpy focus(&f.pane, &BMultiList::listingFocusWanted);
  // Counts the current-line messages the queue passes to descendants, to tell whether a
  // double-click moved the line.
  f.document.Window().Queue().AddDescendant([&](const kv::Message& m) {
    if (m.id == kv::kMsgCurrentLine) lines.push_back(m.id);
  });
  // A double-click on the result column sends neither a focus request nor a line message.
  QTest::mouseDClick(&f.pane, Qt::LeftButton, {}, f.At(1, BResultPane::kResult));
  QCOMPARE(focus.count(), 0);
  QVERIFY(lines.empty());
  QTest::mouseDClick(&f.pane, Qt::LeftButton, {}, f.At(1, BResultPane::kAddress));
  QCOMPARE(focus.count(), 1);
  QCOMPARE(lines.size(), std::size_t{1});  // GoTo told the panes the line moved
  // The double-clicked row becomes the current row.
  QCOMPARE(f.pane.Rows().Current(), 1);
}

void ListPanesTest::shiftDeleteRemovesTheCurrentString() {
  Fixture<StringzPane> f;
  kv::ScanStringzThread& strings = *kv::ScanStringzThread::Of(f.document.Doc());
  for (Address a : {kCode + 0x100, kCode + 0x200, kCode + 0x300}) strings.AddString(a, 9, 1);
  f.pane.Refill();
  QCOMPARE(f.pane.RowCount(), 3);
  Recorder recorder;
  // The journal is attached only around the deletion, and detached before `recorder`, declared
  // after f, is destroyed while the document lives on.
  f.document.Doc().AttachJournal(&recorder);
  QTest::mouseClick(&f.pane, Qt::LeftButton, {}, f.At(1, StringzPane::kAddress));
  QCOMPARE(f.pane.Rows().Current(), 1);
  // Plain Delete removes nothing.
  QTest::keyClick(&f.pane, Qt::Key_Delete);  // without Shift: nothing
  QCOMPARE(f.pane.RowCount(), 3);
  QTest::keyClick(&f.pane, Qt::Key_Delete, Qt::ShiftModifier);
  f.document.Doc().AttachJournal(nullptr);
  QCOMPARE(f.pane.RowCount(), 2);
  kv::STRINGZ_DATA s{};
  QVERIFY(f.pane.RowAt(0, &s) && s.address == kCode + 0x100);
  QVERIFY(f.pane.RowAt(1, &s) && s.address == kCode + 0x300);
  // The current row stays at index 1, which is now the string that followed the removed one.
  QCOMPARE(f.pane.Rows().Current(), 1);
  QCOMPARE(recorder.changes.size(), std::size_t{1});
  QCOMPARE(recorder.changes[0].kind, kv::MarkupKind::kString);
  QCOMPARE(recorder.changes[0].op, kv::MarkupOp::kRemove);
  QCOMPARE(recorder.changes[0].address, kCode + 0x200);
}

void ListPanesTest::copyOfAResultPaneAndItsFailureLine() {
  ActiveFindPanes panes;
  Fixture<FindPane> f(1, panes);
  kv::FindResult& list = kv::FindState::Of(f.document.Doc())->Result(1);
  // The results are added in reverse address order.
  list.AddResult(kv::DIZA_POS{kCode + 0x10, 0}, u"b", -1, -1);
  list.AddResult(kv::DIZA_POS{kCode, 0}, u"a", -1, -1);
  f.pane.Refill();
  TextTarget accepting(true);
  f.pane.SetCopyTarget(&accepting);
  // The strip's button is command 101.
  f.pane.Strip()->Send(kv::kCmdCopyToClipboard);
  const QString first = QString::fromStdU16String(f.document.Doc().TextOf(kCode).Text());
  const QString second = QString::fromStdU16String(f.document.Doc().TextOf(kCode + 0x10).Text());
  // The copy lists the rows in address order. Each line is the document's text at the address, a
  // blank, and the result text.
  QCOMPARE(accepting.text_, first + " a\n" + second + " b\n");
  TextTarget refusing(false);
  f.pane.SetCopyTarget(&refusing);
  // Clears the log so that the failed copy below is the only entry.
  f.document.ForgetLog();
  // The refusing target makes the copy return false and write one log line.
  QVERIFY(!f.pane.CopyToClipboard());
  const std::vector<std::string> log = f.document.Log();
  QCOMPARE(log.size(), std::size_t{1});
  QVERIFY2(QString::fromStdString(log[0]).startsWith("ClipboardCopy failed for "), log[0].c_str());
}

void ListPanesTest::theBookmarkNoteGoesThroughTheDialogHook() {
  Fixture<BookmarkPane> f;
  f.document.Doc().Bookmarks().SetBookmark(kCode + 0x30, u"old", 0);
  f.pane.Refill();
  QCOMPARE(f.pane.RowCount(), 1);
  std::vector<Address> asked;
  // The hook records each address it is asked about. It changes the note and kind only when it
  // receives the stored "old" note and kind 0, and otherwise returns false.
  f.pane.SetEditBookmark([&](Address address, std::u16string* note, std::int32_t* kind) {
    asked.push_back(address);
    if (*note != u"old" || *kind != 0) return false;
    *note = u"new note";
    *kind = 2;
    return true;
  });
  // A double-click on the address column moves the listing and does not open the hook.
  QTest::mouseDClick(&f.pane, Qt::LeftButton, {}, f.At(0, BookmarkPane::kAddress));
  QVERIFY(asked.empty());
  QCOMPARE(f.ListingAddress(), kCode + 0x30);
  QTest::mouseDClick(&f.pane, Qt::LeftButton, {}, f.At(0, BookmarkPane::kNote));
  QCOMPARE(asked, std::vector<Address>{kCode + 0x30});
  const kv::BOOKMARK_DATA bookmark = f.pane.RowAt(0);
  QCOMPARE(std::u16string(bookmark.note), std::u16string(u"new note"));
  // The stored colour is the one BookmarkStore gives kind 2.
  QCOMPARE(bookmark.colour, kv::BookmarkStore::ColourOf(2));
}

void ListPanesTest::theActiveFindPaneTakesTheTabImage() {
  ActiveFindPanes panes;
  std::vector<std::pair<FindPane*, bool>> images;
  QSignalSpy slotSpy(&panes, &ActiveFindPanes::activeSlotChanged);
  connect(&panes, &ActiveFindPanes::tabImageChanged, this,
          [&](FindPane* pane, const QPixmap& image) { images.emplace_back(pane, !image.isNull()); });
  FindPane find1(0, panes);
  FindPane find2(1, panes);
  find1.show();
  find2.show();
  QVERIFY(find2.IsActive() && !find1.IsActive());
  // find1 gets a non-null tab image, then loses it, and then find2 gets one.
  const std::vector<std::pair<FindPane*, bool>> expected = {{&find1, true}, {&find1, false}, {&find2, true}};
  QVERIFY(images == expected);
  // The active slot changed twice, and the last change was to slot 1.
  QCOMPARE(slotSpy.count(), 2);
  QCOMPARE(slotSpy.last().at(0).toInt(), 1);
  QCOMPARE(ActiveFindPanes::ActiveImage().size(), QSize(12, 12));
}

void ListPanesTest::picturesOfAnExecutable() {
  const QString file = "/bin/ls";
  // The test needs a real executable and is skipped when there is none.
  if (!QFile::exists(file)) QSKIP("no /bin/ls on this machine");
  kv::app::CApp app;
  QVERIFY(app.InitInstance({}, kv::test::TestPaths()));
  kv::ui::VApp* window = app.MainWindow();
  QSignalSpy started(window, &kv::ui::VApp::startFinished);
  // Waits up to 5 seconds for the main window to finish starting.
  QVERIFY(started.wait(5000));
  // Accepts every dialog raised while the file opens.
  kv::test::DialogAnswerer answerer(window, kv::test::DialogAnswerer::Accept);
  QVERIFY(window->OpenFile(file, true));
  kv::ui::FilePane* filePane = window->Tabber()->ActiveWindow();
  QVERIFY(filePane != nullptr);
  kv::FileDocument* document = filePane->Document();
  QTRY_VERIFY_WITH_TIMEOUT(document->IsReady(), 20000);
  // Waits for the document to be ready and for no activity to run, so the names and segments are
  // final before they are pictured.
  QTRY_VERIFY_WITH_TIMEOUT(!kv::ActivitiesOf(*document).Any(), 30000);

  GlobalNamePane names;
  names.resize(520, 420);
  names.AttachDocument(document);
  names.show();
  QVERIFY(QTest::qWaitForWindowExposed(&names));
  QVERIFY(names.RowCount() > 20);
  names.Rows().SetCurrent(3);
  QVERIFY(!Save(&names, "list_names.png").isEmpty());
  // A part of a name of the file, typed in upper case.
  const QString part = QString::fromStdU16String(std::u16string(names.RowAt(10).text)).mid(1, 4).toUpper();
  QTest::keyClicks(names.FilterEdit(), part);
  QVERIFY(names.RowCount() > 0);
  QVERIFY(!Save(&names, "list_names_filtered.png").isEmpty());

  SegmentListPane segments;
  segments.resize(640, 300);
  segments.AttachDocument(document);
  segments.show();
  QVERIFY(QTest::qWaitForWindowExposed(&segments));
  // The pane shows one row per segment.
  QCOMPARE(segments.RowCount(), document->SegmentCount());
  QVERIFY(segments.RowCount() > 3);
  QVERIFY(!Save(&segments, "list_segments.png").isEmpty());

  StringzPane strings;
  strings.resize(640, 300);
  strings.AttachDocument(document);
  strings.show();
  QVERIFY(QTest::qWaitForWindowExposed(&strings));
  QVERIFY(!Save(&strings, "list_strings.png").isEmpty());
  names.AttachDocument(nullptr);
  segments.AttachDocument(nullptr);
  strings.AttachDocument(nullptr);
}

// Creates the application and runs the private slots in declaration order. The .moc include is
// needed because the Q_OBJECT class is declared in this file.
QTEST_MAIN(ListPanesTest)
#include "list_panes_test.moc"
