// The listing window headless: its moves at the page's edges, the wheel,
// go-to and the history, the Shift selection, zone clicks (bookmark flag,
// collapse gutter), a hidden dump zone, the maker commands on a selection
// and at the cursor, a disabled command and a key of the default table.
//
// The document is an idle one (no parser runs) over a code segment of NOPs
// and a data segment with a string; the document's messages for the listing
// reach the pane through the headless window's queue.
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QLineEdit>
#include <QSet>
#include <QTest>
#include <QWheelEvent>
#include <cstring>

#include "config/command_ids.h"
#include "document/messages.h"
#include "listing/diza.h"
#include "platform/lock.h"
#include "support/idle_document.h"
#include "app_test_support.h"
#include "listing_fixture.h"
#include "ui/dialogs/goto_dialog.h"
#include "ui/dialogs/maker_array_dialog.h"
#include "ui/listing/file_diza_pane.h"

using kv::Address;
using kv::ui::FileDizaPane;

namespace {

constexpr Address kCode = kv::test::kListingCode;
constexpr Address kData = kv::test::kListingData;

std::vector<std::uint8_t> Bytes() {
  std::vector<std::uint8_t> bytes(0x1000, 0x90);
  std::fill(bytes.begin() + 0x800, bytes.end(), 0);
  const char text[] = "hello, listing";
  std::memcpy(bytes.data() + 0x800, text, sizeof text);
  const char16_t wide[] = u"wide text";
  std::memcpy(bytes.data() + 0x840, wide, sizeof wide);
  return bytes;
}

// A pane of about twenty rows over a fresh document.
struct Fixture : kv::test::ListingWindow {
  explicit Fixture(const std::vector<std::uint8_t>& bytes = Bytes()) : ListingWindow(bytes, "listing") {}
  kv::DIZA_POS TopPosition() const { return const_cast<FileDizaPane&>(pane).Page().Page().Top(); }
  int Cursor() { return pane.Page().Cursor(); }
  std::uint32_t RecordAt(Address address) {
    kv::LockGuard markup(document.Doc().MarkupLock());
    const kv::Diza* region = document.Table().RegionOf(address);
    return region == nullptr ? 0 : region->attributes;
  }
  // Down with Shift held, the Shift key itself not released.
  void ShiftDown() {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Down, Qt::ShiftModifier);
    QCoreApplication::sendEvent(&pane, &press);
  }
  void ReleaseShift() {
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier);
    QCoreApplication::sendEvent(&pane, &release);
  }
  void Wheel(int rotation) {
    const QPointF at = RowPoint(1, 300);
    QWheelEvent wheel(at, pane.mapToGlobal(at), QPoint(), QPoint(0, rotation), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&pane, &wheel);
  }
  void GoToData() {
    QVERIFY(pane.GoToAddress(kData));
    QCOMPARE(RowAddress(Cursor()), kData);
  }
};

}  // namespace

class ListingTest : public QObject {
  Q_OBJECT

 private slots:
  void pageUpOnTheFirstPageMovesOnlyTheCursor();
  void lineDownAtTheEndDoesNothing();
  void aWheelNotchOf240MovesSixLines();
  void goToOnThePageMovesOnlyTheCursor();
  void twoJumpsFromOnePositionAddOneHistoryEntry();
  void shiftSelectionGrowsAndIsFixed();
  void aClickOnTheFlagColumnTogglesTheBookmark();
  void flagsShowOnBookmarkedRowsOnlyInTheirKindsHue();
  void aClickOnAnOperandFollowsIt();
  void aListingWithoutDocumentPaintsEmptyRows();
  void goingToAByteInsideALineActsOnThatByte();
  void theCollapseGutterTogglesTheCollapse();
  void aHiddenDumpZoneMovesTheBodyLeft();
  void makerCommandsAtTheCursor_data();
  void makerCommandsAtTheCursor();
  void makerCommandsOnASelection_data();
  void makerCommandsOnASelection();
  void aDisabledCommandDoesNothing();
  void aKeyOfTheDefaultTableReachesItsCommand();
  void zonesKeepTheirColumnsAndShowControlsAsDots();
};

void ListingTest::pageUpOnTheFirstPageMovesOnlyTheCursor() {
  Fixture f;
  QVERIFY(f.document.ok);
  f.pane.Page().SetCursor(4);
  const kv::DIZA_POS top = f.TopPosition();
  QTest::keyClick(&f.pane, Qt::Key_PageUp);
  QCOMPARE(f.Cursor(), 0);
  QVERIFY(f.TopPosition() == top);
  QCOMPARE(f.RowAddress(0), kCode);
}

void ListingTest::lineDownAtTheEndDoesNothing() {
  Fixture f;
  QTest::keyClick(&f.pane, Qt::Key_End, Qt::ControlModifier);
  const kv::DIZA_POS top = f.TopPosition();
  const int cursor = f.Cursor();
  QVERIFY(!f.pane.Page().Row(cursor).IsEmpty());
  QVERIFY(f.pane.Page().Page().NextPage().IsEmpty());
  QTest::keyClick(&f.pane, Qt::Key_Down);
  QCOMPARE(f.Cursor(), cursor);
  QVERIFY(f.TopPosition() == top);
}

void ListingTest::aWheelNotchOf240MovesSixLines() {
  Fixture f;
  QVERIFY(f.pane.VisibleRows() > 8);
  f.Wheel(-240);
  QCOMPARE(f.Cursor(), 6);
  QCOMPARE(f.RowAddress(0), kCode);
  f.Wheel(120);
  QCOMPARE(f.Cursor(), 3);
  // Half a notch is worth a line and a half: one line now, the rest kept
  // for the next half.
  f.Wheel(-60);
  QCOMPARE(f.Cursor(), 4);
  f.Wheel(-60);
  QCOMPARE(f.Cursor(), 6);
}

void ListingTest::goToOnThePageMovesOnlyTheCursor() {
  Fixture f;
  const kv::DIZA_POS top = f.TopPosition();
  const Address target = f.RowAddress(5);
  // As the document sends it: the high and the low half of the address.
  QVERIFY(f.document.Doc().GoToAddress(target));
  QCOMPARE(f.Cursor(), 5);
  QVERIFY(f.TopPosition() == top);
  // Off the page the target stands a third down.
  QVERIFY(f.pane.GoToAddress(kData + 0x400));
  QCOMPARE(f.Cursor(), f.pane.VisibleRows() / 3);
  QCOMPARE(f.RowAddress(f.Cursor()), kData + 0x400);
}

void ListingTest::twoJumpsFromOnePositionAddOneHistoryEntry() {
  Fixture f;
  kv::PositionHistory& history = f.document.Doc().BackHistory();
  QCOMPARE(history.Count(), 0);
  QVERIFY(f.pane.GoToAddress(kData));
  QCOMPARE(history.Count(), 1);
  QVERIFY(f.pane.Command(kv::kCmdGoBack));
  QCOMPARE(f.RowAddress(f.Cursor()), kCode);
  QVERIFY(f.pane.GoToAddress(kData + 0x200));
  QCOMPARE(history.Count(), 1);
  // From elsewhere a jump adds a second entry, and go back returns there.
  QVERIFY(f.pane.GoToAddress(kCode + 0x100));
  QCOMPARE(history.Count(), 2);
  QVERIFY(f.pane.Command(kv::kCmdGoBack));
  QCOMPARE(f.RowAddress(f.Cursor()), kData + 0x200);
}

void ListingTest::shiftSelectionGrowsAndIsFixed() {
  Fixture f;
  f.ShiftDown();
  f.ShiftDown();
  QCOMPARE(int(f.pane.Page().Selection().State()), int(kv::SelectionState::kExtending));
  for (int row = 0; row < 3; ++row) QCOMPARE(f.pane.Page().RowMark(row), 1);
  QCOMPARE(f.pane.Page().RowMark(3), 0);
  f.ReleaseShift();
  QCOMPARE(int(f.pane.Page().Selection().State()), int(kv::SelectionState::kFixed));
  for (int row = 0; row < 3; ++row) QCOMPARE(f.pane.Page().RowMark(row), 2);
  Address start = 0;
  std::int64_t length = 0;
  QVERIFY(f.pane.Selection(&start, &length));
  QCOMPARE(start, kCode);
  QCOMPARE(length, f.RowAddress(3) - kCode);
  // Shift again drops the fixed selection and starts anew at the cursor.
  f.ShiftDown();
  QCOMPARE(f.pane.Page().RowMark(0), 0);
  QCOMPARE(f.pane.Page().RowMark(2), 1);
  QCOMPARE(f.pane.Page().RowMark(3), 1);
  // A move without Shift drops it.
  QTest::keyClick(&f.pane, Qt::Key_Down);
  QCOMPARE(int(f.pane.Page().Selection().State()), int(kv::SelectionState::kNone));
}

void ListingTest::aClickOnTheFlagColumnTogglesTheBookmark() {
  Fixture f;
  const kv::ui::BZone* flag = f.pane.BodyLine().ZoneById(kv::ui::kZoneBookmark);
  const Address address = f.RowAddress(3);
  QCOMPARE(f.document.Doc().Bookmarks().Count(), 0);
  QTest::mouseClick(&f.pane, Qt::LeftButton, Qt::NoModifier, f.RowPoint(3, flag->Left() + 3));
  QCOMPARE(f.Cursor(), 3);
  QCOMPARE(f.document.Doc().Bookmarks().Count(), 1);
  QVERIFY(f.document.Doc().Bookmarks().BookmarkColour(address, 1) >= 0);
  QTest::mouseClick(&f.pane, Qt::LeftButton, Qt::NoModifier, f.RowPoint(3, flag->Left() + 3));
  QCOMPARE(f.document.Doc().Bookmarks().Count(), 0);
}

// The flag column of a painted page: rows without a bookmark show nothing
// there, and a bookmark of each kind shows the hue the dialog names it by.
void ListingTest::flagsShowOnBookmarkedRowsOnlyInTheirKindsHue() {
  Fixture f;
  const kv::ui::BZone* flag = f.pane.BodyLine().ZoneById(kv::ui::kZoneBookmark);
  struct Kind {
    int row;
    std::int32_t kind;
    QColor hue;
  };
  const std::vector<Kind> kinds = {{1, 0, QColor(255, 0, 0)}, {2, 1, QColor(0, 255, 0)}, {3, 2, QColor(0, 0, 255)},
                                   {4, 3, QColor(255, 255, 0)}};
  for (const Kind& k : kinds) f.document.Doc().Bookmarks().SetBookmark(f.RowAddress(k.row), u"", k.kind);
  f.pane.Refill();
  const QImage image = f.pane.grab().toImage();
  // The colours found in a row's flag cell other than the row's background.
  const auto inks = [&](int row) {
    QSet<QRgb> found;
    const QRgb ground = image.pixel(f.RowPoint(row, flag->Left()).x(), f.RowPoint(row, 0).y());
    for (int y = f.RowPoint(row, 0).y() - f.pane.RowHeight() / 2 + 1; y < f.RowPoint(row, 0).y() + f.pane.RowHeight() / 2; ++y) {
      for (int x = flag->Left(); x < flag->Left() + flag->Width(); ++x) {
        if (image.pixel(x, y) != ground) found.insert(image.pixel(x, y) & 0xFFFFFF);
      }
    }
    return found;
  };
  for (int row : {0, 5, 6}) QVERIFY2(inks(row).isEmpty(), qPrintable(QString("row %1 shows a flag").arg(row)));
  for (const Kind& k : kinds) {
    QVERIFY2(inks(k.row).contains(k.hue.rgb() & 0xFFFFFF), qPrintable(QString("kind %1").arg(k.kind)));
  }
}

void ListingTest::aClickOnAnOperandFollowsIt() {
  std::vector<std::uint8_t> bytes = Bytes();
  bytes[0] = 0xEB;  // jmp 00001040
  bytes[1] = 0x3E;
  Fixture f(bytes);
  QVERIFY(f.document.ok);
  const auto* body = static_cast<const kv::ui::BZoneChar*>(f.pane.BodyLine().ZoneById(kv::ui::kZoneBody));
  const std::u16string text = f.pane.Page().Row(0).text;
  const auto column = static_cast<int>(text.find(u"1040"));
  QVERIFY2(column > 0, QString::fromStdU16String(text).toUtf8());
  const auto x = [&](int at) { return body->Left() + 4 + at * body->CharExtents() + body->CharExtents() / 2; };
  // On the mnemonic nothing happens but the cursor.
  QTest::mouseClick(&f.pane, Qt::LeftButton, Qt::NoModifier, f.RowPoint(0, x(1)));
  QTest::qWait(20);
  QCOMPARE(f.RowAddress(f.Cursor()), kCode);
  QTest::mouseClick(&f.pane, Qt::LeftButton, Qt::NoModifier, f.RowPoint(0, x(column)));
  QTRY_COMPARE(f.RowAddress(f.Cursor()), kCode + 0x40);
  QVERIFY(f.pane.Command(kv::kCmdGoBack));
  QCOMPARE(f.RowAddress(f.Cursor()), kCode);
  // With Ctrl the word becomes the highlight instead.
  QTest::mouseClick(&f.pane, Qt::LeftButton, Qt::ControlModifier, f.RowPoint(0, x(column)));
  QTest::qWait(20);
  QCOMPARE(f.RowAddress(f.Cursor()), kCode);
  QCOMPARE(f.pane.HighlightText(), QString::fromStdU16String(text.substr(static_cast<std::size_t>(column) - 4, 8)));
}

void ListingTest::goingToAByteInsideALineActsOnThatByte() {
  Fixture f;
  const Address inside = kData + 0x105;
  QVERIFY(f.pane.GoToAddress(inside));
  QVERIFY(f.RowAddress(f.Cursor()) < inside);
  QCOMPARE(f.pane.CursorAddress(), inside);
  // The string maker starts at that byte.
  QVERIFY(f.pane.Command(kv::kCmdAsciiz));
  QCOMPARE(kv::DizaKind(f.RecordAt(inside)), kv::kDizaString);
}

void ListingTest::aListingWithoutDocumentPaintsEmptyRows() {
  FileDizaPane pane;
  pane.resize(600, 300);
  pane.show();
  const QImage picture = pane.grab().toImage();
  QVERIFY(!picture.isNull());
  QVERIFY(pane.Page().Rows() > 0);
  QVERIFY(!pane.Command(kv::kCmdGoTo));
}

void ListingTest::theCollapseGutterTogglesTheCollapse() {
  Fixture f;
  const Address start = f.RowAddress(2);
  const Address end = f.RowAddress(6);
  QVERIFY(f.document.Doc().AddCollapse(start, end - start, false));
  f.pane.Refill();
  QCOMPARE(f.pane.Page().Row(2).collapse, kv::kMarkOpenBox);
  const int gutter = f.pane.BodyLine().ZoneById(kv::ui::kZoneCollapse)->Left() + 6;
  QTest::mouseClick(&f.pane, Qt::LeftButton, Qt::NoModifier, f.RowPoint(2, gutter));
  QCOMPARE(f.pane.Page().Row(2).collapse, kv::kMarkClosedBox);
  QCOMPARE(f.RowAddress(3), end);
  QTest::mouseClick(&f.pane, Qt::LeftButton, Qt::NoModifier, f.RowPoint(2, gutter));
  QCOMPARE(f.pane.Page().Row(2).collapse, kv::kMarkOpenBox);
  QCOMPARE(f.RowAddress(3), f.RowAddress(2) + (f.RowAddress(6) - f.RowAddress(2)) / 4);
  // A line inside the collapse has no box to click: nothing changes.
  QTest::mouseClick(&f.pane, Qt::LeftButton, Qt::NoModifier, f.RowPoint(4, gutter));
  QCOMPARE(f.pane.Page().Row(2).collapse, kv::kMarkOpenBox);
}

void ListingTest::aHiddenDumpZoneMovesTheBodyLeft() {
  Fixture f;
  const kv::ui::BZoneLine& line = f.pane.BodyLine();
  const int body = line.ZoneById(kv::ui::kZoneBody)->Left();
  const int dump = line.ZoneById(kv::ui::kZoneDump)->VisibleWidth();
  QVERIFY(dump > 0);
  QVERIFY(f.pane.States()->IsPushed(kv::kCmdShowDumpBytes));
  QVERIFY(f.pane.Command(kv::kCmdShowDumpBytes));
  QCOMPARE(line.ZoneById(kv::ui::kZoneDump)->VisibleWidth(), 0);
  QCOMPARE(line.ZoneById(kv::ui::kZoneBody)->Left(), body - dump - 1);
  QVERIFY(!f.pane.States()->IsPushed(kv::kCmdShowDumpBytes));
  QVERIFY(f.pane.Command(kv::kCmdShowDumpBytes));
  QCOMPARE(line.ZoneById(kv::ui::kZoneBody)->Left(), body);
}

void ListingTest::makerCommandsAtTheCursor_data() {
  QTest::addColumn<qlonglong>("address");
  QTest::addColumn<uint>("first");  // a command that makes the region something else first
  QTest::addColumn<uint>("command");
  QTest::addColumn<uint>("kind");
  QTest::addColumn<QString>("text");
  QTest::newRow("code") << qlonglong(kData) << 0u << uint(kv::kCmdCode) << kv::kDizaCode << "push";
  QTest::newRow("byte") << qlonglong(kData) << 0u << uint(kv::kCmdByte) << kv::kDizaData << "db";
  QTest::newRow("word") << qlonglong(kData) << 0u << uint(kv::kCmdWord) << kv::kDizaData << "dw";
  QTest::newRow("dword") << qlonglong(kData) << 0u << uint(kv::kCmdDword) << kv::kDizaData << "dd";
  QTest::newRow("qword") << qlonglong(kData) << 0u << uint(kv::kCmdQword) << kv::kDizaData << "dq";
  QTest::newRow("asciiz") << qlonglong(kData) << 0u << uint(kv::kCmdAsciiz) << kv::kDizaString << "hello, listing";
  QTest::newRow("unicode") << qlonglong(kData + 0x40) << 0u << uint(kv::kCmdUnicode) << kv::kDizaString << "wide text";
  QTest::newRow("dump") << qlonglong(kData) << uint(kv::kCmdByte) << uint(kv::kCmdDump) << kv::kDizaDump << "";
}

void ListingTest::makerCommandsAtTheCursor() {
  QFETCH(qlonglong, address);
  QFETCH(uint, first);
  QFETCH(uint, command);
  QFETCH(uint, kind);
  QFETCH(QString, text);
  Fixture f;
  QVERIFY(f.pane.GoToAddress(address));
  QCOMPARE(f.RowAddress(f.Cursor()), address);
  if (first != 0) QVERIFY(f.pane.Command(first));
  QVERIFY(kv::DizaKind(f.RecordAt(address)) != kind);
  QVERIFY(f.pane.Command(command));
  QCOMPARE(kv::DizaKind(f.RecordAt(address)), kind);
  const QString shown = QString::fromStdU16String(f.pane.Page().Row(f.Cursor()).text);
  QVERIFY2(shown.contains(text), qPrintable(shown));
}

void ListingTest::makerCommandsOnASelection_data() {
  QTest::addColumn<uint>("command");
  QTest::addColumn<uint>("kind");
  QTest::addColumn<int>("element");
  QTest::newRow("byte") << uint(kv::kCmdByte) << kv::kDizaData << 0;
  QTest::newRow("word") << uint(kv::kCmdWord) << kv::kDizaData << 1;
  QTest::newRow("dword") << uint(kv::kCmdDword) << kv::kDizaData << 2;
  QTest::newRow("qword") << uint(kv::kCmdQword) << kv::kDizaData << 3;
  QTest::newRow("byteline") << uint(kv::kCmdByteline) << kv::kDizaDump << -1;
  QTest::newRow("code") << uint(kv::kCmdCode) << kv::kDizaCode << -1;
}

void ListingTest::makerCommandsOnASelection() {
  QFETCH(uint, command);
  QFETCH(uint, kind);
  QFETCH(int, element);
  Fixture f;
  QVERIFY(f.pane.GoToAddress(kData + 0x100));
  f.ShiftDown();
  f.ShiftDown();
  f.ReleaseShift();
  Address start = 0;
  std::int64_t length = 0;
  QVERIFY(f.pane.Selection(&start, &length));
  QCOMPARE(start, kData + 0x100);
  // The data makers ask how to lay out the array; its proposal stands.
  kv::test::Answer<kv::ui::DMakerArray> array([](kv::ui::DMakerArray& dialog) { dialog.accept(); });
  QVERIFY(f.pane.Command(command));
  const std::uint32_t record = f.RecordAt(start);
  QCOMPARE(kv::DizaKind(record), kind);
  if (element >= 0) QCOMPARE(int((record & kv::kDizaElementMask) >> kv::kDizaElementShift), element);
  if (command == kv::kCmdByteline) QVERIFY((record & kv::kDizaBytesPerLine) != 0);
  // A data region ends where the selection did; the selection is gone.
  if (element >= 0) QVERIFY(f.RecordAt(start + length) != record);
  QVERIFY(!f.pane.Selection(&start, &length));
}

void ListingTest::aDisabledCommandDoesNothing() {
  Fixture f;
  f.GoToData();
  const std::uint32_t record = f.RecordAt(kData);
  // A byte line needs a selection of at least three bytes; none is made.
  QVERIFY(!f.pane.States()->IsEnabled(kv::kCmdByteline));
  QVERIFY(!f.pane.Command(kv::kCmdByteline));
  QCOMPARE(f.RecordAt(kData), record);
  // Without bookmarks the steps between them are off, also through a key.
  QVERIFY(!f.pane.Command(kv::kCmdBookmarkNext));
  QTest::keyClick(&f.pane, Qt::Key_BracketRight);
  QCOMPARE(f.RowAddress(f.Cursor()), kData);
}

void ListingTest::aKeyOfTheDefaultTableReachesItsCommand() {
  Fixture f;
  f.pane.Page().SetCursor(2);
  const Address address = f.RowAddress(2);
  QTest::keyClick(&f.pane, Qt::Key_B);
  QVERIFY(f.document.Doc().Bookmarks().BookmarkColour(address, 1) >= 0);
  QTest::keyClick(&f.pane, Qt::Key_Down);
  QTest::keyClick(&f.pane, Qt::Key_BracketLeft);  // previous bookmark
  QCOMPARE(f.RowAddress(f.Cursor()), address);
  kv::test::Answer<kv::ui::DGoto> goTo([](kv::ui::DGoto& dialog) {
    QTest::keyClicks(dialog.Edit(), "2400");
    QTest::keyClick(dialog.Edit(), Qt::Key_Return);
  });
  QTest::keyClick(&f.pane, Qt::Key_G);
  QCOMPARE(goTo.Count(), 1);
  QCOMPARE(f.RowAddress(f.Cursor()), Address{0x2400});
}

void ListingTest::zonesKeepTheirColumnsAndShowControlsAsDots() {
  kv::ui::GlyphCache font(kv::ui::FixedFont("Consolas", 10));
  // A row without a bookmark keeps the flag's column.
  kv::ui::ZoneBookmark flag(kv::ui::kZoneBookmark);
  QCOMPARE(flag.Width(), kv::ui::ZoneBookmark::kSide + 2 * kv::ui::ZoneBookmark::kMargin);
  QImage image(200, 20, QImage::Format_ARGB32);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    kv::ui::ZonePaint paint{painter, Qt::white};
    QCOMPARE(flag.Draw(paint, QRect(0, 0, 200, 20)), flag.Width());
  }
  QCOMPARE(image.pixelColor(2 + 5, 5), QColor(Qt::white));
  // Control characters of a body text show as dots; the highlight marks
  // every occurrence, and a highlight longer than the text marks nothing.
  kv::ui::ZoneDizaBody body(kv::ui::kZoneBody, &font);
  body.SetText(u"mov" u"\x01" u"eax," u"\x7F" u"\x9D" u"eax", {});
  QCOMPARE(body.TextOf(), QString("mov.eax,..eax"));
  body.SetHighlight("eax");
  for (int i : {4, 5, 6, 10, 11, 12}) QVERIFY(body.HighlightMap().Test(i));
  QVERIFY(!body.HighlightMap().Test(3) && !body.HighlightMap().Test(7));
  body.SetHighlight("mov.eax,..eax and more");
  QVERIFY(!body.HighlightMap().Any());
}

QTEST_MAIN(ListingTest)
#include "listing_test.moc"
