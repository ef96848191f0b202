// The row windows headless, beyond their keys: the keyed pager of list panes
// whose rows come and go (its moves at the edges, its rows kept by key across
// changes, its track marks, the log pane's error lines marked and dropped),
// the listing's auto-scroll while the button is held beyond the rows, a
// separator dragged to resize the zone before it, the click colour of a
// word under the mouse that a click would follow, and the frozen gutter
// columns when the rows scroll sideways.
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTest>
#include <algorithm>
#include <cstring>
#include <vector>

#include "listing/page_selection.h"
#include "support/idle_document.h"
#include "app_test_support.h"
#include "listing_fixture.h"
#include "ui/listing/b_scroll_pager_yline.h"
#include "ui/listing/file_diza_pane.h"
#include "ui/log/b_log_pane.h"

using kv::Address;
using kv::ui::BScrollPagerYline;
using kv::ui::FileDizaPane;

namespace {

// Records with rising keys that are not their indexes.
class KeyedRows final : public kv::ui::YlineRows {
 public:
  explicit KeyedRows(int count) {
    for (int i = 0; i < count; ++i) keys.push_back(100 + 7 * i);
  }
  std::int64_t YlineCount() const override { return static_cast<std::int64_t>(keys.size()); }
  std::int64_t YlineKey(std::int64_t index) const override { return keys[static_cast<std::size_t>(index)]; }
  std::int64_t YlineIndex(std::int64_t key) const override {
    return std::lower_bound(keys.begin(), keys.end(), key) - keys.begin();
  }
  std::vector<std::int64_t> keys;
};

// 50 records, 10 rows a page, the top at index top.
struct KeyedPager {
  KeyedRows rows{50};
  BScrollPagerYline pager{rows};
  explicit KeyedPager(std::int64_t top = 0) {
    pager.SetRows(10);
    pager.Sync(false);
    pager.ThumbTo(top);
  }
  std::int64_t Top() const { return pager.State().position; }
};

enum class Move { kTop, kBottom, kLineUp, kLineDown, kPageUp, kPageDown, kThumb };

constexpr Address kCode = kv::test::kListingCode;
constexpr Address kData = kv::test::kListingData;

std::vector<std::uint8_t> Bytes() {
  std::vector<std::uint8_t> bytes(0x1000, 0x90);
  std::fill(bytes.begin() + 0x800, bytes.end(), 0);
  return bytes;
}

// A listing of about twenty rows of NOPs (one line a byte).
struct Listing : kv::test::ListingWindow {
  explicit Listing(const std::vector<std::uint8_t>& bytes = Bytes()) : ListingWindow(bytes, "rows") {}
  void Send(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
    QMouseEvent event(type, QPointF(at), pane.mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(&pane, &event);
  }
  void Press(QPoint at) { Send(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton); }
  void Drag(QPoint at) { Send(QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton); }
  void Release(QPoint at) { Send(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton); }
  void Hover(QPoint at) { Send(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton); }
  // The widget x of the middle of character column of the body text.
  int BodyX(int column) const {
    const auto* body = static_cast<const kv::ui::BZoneChar*>(const_cast<FileDizaPane&>(pane).BodyLine().ZoneById(kv::ui::kZoneBody));
    return body->Left() + body->Margin() + column * body->CharExtents() + body->CharExtents() / 2;
  }
  // The widget rectangle of columns [begin, end) of row's body text.
  QRect BodyCells(int row, int begin, int end) const {
    const auto* body = static_cast<const kv::ui::BZoneChar*>(const_cast<FileDizaPane&>(pane).BodyLine().ZoneById(kv::ui::kZoneBody));
    const int w = body->CharExtents();
    return QRect(body->Left() + body->Margin() + begin * w, pane.RowsRect().top() + row * pane.RowHeight(), (end - begin) * w,
                 pane.RowHeight());
  }
};

// Pixels of about the hue of color, saturated (antialiased text has few
// pixels of the exact colour).
int CountHue(const QImage& image, const QRect& area, QColor color) {
  int count = 0;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      const QColor pixel = image.pixelColor(x, y);
      const int d = std::abs(pixel.hue() - color.hue());
      count += pixel.saturation() > 80 && std::min(d, 360 - d) < 20 ? 1 : 0;
    }
  }
  return count;
}

}  // namespace

class RowWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void keyedPagerMoves_data();
  void keyedPagerMoves();
  void keyedPagerKeepsItsRowsAcrossChanges();
  void keyedPagerMarksTheTrack();
  void theLogMarksItsErrorLinesInTheTrack();
  void holdingTheButtonBelowTheRowsScrollsAndExtends();
  void draggingASeparatorResizesTheZoneBeforeIt_data();
  void draggingASeparatorResizesTheZoneBeforeIt();
  void aFollowableWordUnderTheMouseTakesTheClickColour();
  void scrollingSidewaysMovesTheRowsUnderTheFrozenColumns();
};

void RowWindowTest::keyedPagerMoves_data() {
  QTest::addColumn<qlonglong>("top");
  QTest::addColumn<int>("move");
  QTest::addColumn<qlonglong>("thumb");
  QTest::addColumn<qlonglong>("expected");
  const auto add = [](const char* name, qlonglong top, Move move, qlonglong thumb, qlonglong expected) {
    QTest::newRow(name) << top << int(move) << thumb << expected;
  };
  add("line up at the top", 0, Move::kLineUp, 0, 0);
  add("line up", 7, Move::kLineUp, 0, 6);
  add("line down", 7, Move::kLineDown, 0, 8);
  add("line down on the last page", 40, Move::kLineDown, 0, 40);
  add("page up from inside the first page", 4, Move::kPageUp, 0, 0);
  add("page up", 25, Move::kPageUp, 0, 15);
  add("page down", 25, Move::kPageDown, 0, 35);
  add("page down to the last page", 35, Move::kPageDown, 0, 40);
  add("page down at the end", 40, Move::kPageDown, 0, 40);
  add("top", 33, Move::kTop, 0, 0);
  add("bottom: the last page", 3, Move::kBottom, 0, 40);
  add("thumb", 0, Move::kThumb, 17, 17);
  add("thumb beyond the end", 0, Move::kThumb, 1000, 40);
  add("thumb before the start", 20, Move::kThumb, -5, 0);
}

void RowWindowTest::keyedPagerMoves() {
  QFETCH(qlonglong, top);
  QFETCH(int, move);
  QFETCH(qlonglong, thumb);
  QFETCH(qlonglong, expected);
  KeyedPager p(top);
  QCOMPARE(p.Top(), top);
  switch (Move(move)) {
    case Move::kTop: p.pager.Top(); break;
    case Move::kBottom: p.pager.Bottom(); break;
    case Move::kLineUp: p.pager.LineUp(); break;
    case Move::kLineDown: p.pager.LineDown(); break;
    case Move::kPageUp: p.pager.PageUp(); break;
    case Move::kPageDown: p.pager.PageDown(); break;
    case Move::kThumb: p.pager.ThumbTo(thumb); break;
  }
  QCOMPARE(p.Top(), expected);
  // Rows show their records' keys; there is no row past the page.
  for (int row = 0; row < 10; ++row) QCOMPARE(p.pager.RowKey(row), p.rows.keys[std::size_t(expected + row)]);
  QCOMPARE(p.pager.RowKey(10), -1);
  QCOMPARE(p.pager.RowKey(-1), -1);
  QCOMPARE(p.pager.TopKey(), 100 + 7 * expected);
  QCOMPARE(p.pager.ShowsEnd(), expected == 40);
  QCOMPARE(p.pager.Range(), 50);
}

void RowWindowTest::keyedPagerKeepsItsRowsAcrossChanges() {
  KeyedPager p(20);
  const std::int64_t top = p.pager.TopKey();
  const std::int64_t cursor = p.rows.keys[23];
  p.pager.SetCursorKey(cursor);
  QVERIFY(p.pager.IsCursorRow(3));
  // Five records dropped before the top: the view stays on its records.
  p.rows.keys.erase(p.rows.keys.begin(), p.rows.keys.begin() + 5);
  p.pager.Sync(false);
  QCOMPARE(p.pager.TopKey(), top);
  QCOMPARE(p.Top(), 15);
  QVERIFY(p.pager.IsCursorRow(3));
  QCOMPARE(p.pager.RowOfKey(cursor), 3);
  QCOMPARE(p.pager.Range(), 45);
  // Records put in before the top and at the end move nothing on the page.
  p.rows.keys.insert(p.rows.keys.begin() + 1, p.rows.keys[0] + 1);
  p.rows.keys.push_back(p.rows.keys.back() + 1);
  p.pager.Sync(false);
  QCOMPARE(p.pager.TopKey(), top);
  QCOMPARE(p.Top(), 16);
  QCOMPARE(p.pager.RowOfKey(cursor), 3);
  // The cursor's record leaves: no row is the cursor any more, the view stays.
  p.rows.keys.erase(std::find(p.rows.keys.begin(), p.rows.keys.end(), cursor));
  p.pager.Sync(false);
  QCOMPARE(p.pager.TopKey(), top);
  QCOMPARE(p.pager.CursorKey(), -1);
  for (int row = 0; row < 10; ++row) QVERIFY(!p.pager.IsCursorRow(row));
  // The top's record leaves with those before it: the first record left is
  // the top.
  p.rows.keys.erase(p.rows.keys.begin(), std::find(p.rows.keys.begin(), p.rows.keys.end(), top) + 1);
  p.pager.Sync(false);
  QCOMPARE(p.Top(), 0);
  QCOMPARE(p.pager.TopKey(), p.rows.keys.front());
  // Following the end: the last page, whatever the top was.
  p.pager.Sync(true);
  QVERIFY(p.pager.ShowsEnd());
  QCOMPARE(p.pager.RowKey(9), p.rows.keys.back());
  // Fewer records than rows: the top is the first, rows past them have none.
  p.rows.keys.resize(4);
  p.pager.Sync(false);
  QCOMPARE(p.Top(), 0);
  QCOMPARE(p.pager.RowKey(3), p.rows.keys[3]);
  QCOMPARE(p.pager.RowKey(4), -1);
  p.rows.keys.clear();
  p.pager.Sync(false);
  QCOMPARE(p.pager.TopKey(), -1);
}

void RowWindowTest::keyedPagerMarksTheTrack() {
  KeyedPager p;
  const QColor mark(255, 0, 0);
  p.pager.SetMarkColor(mark);
  // Out of order and twice: kept once, in order.
  for (int index : {25, 0, 49, 25}) p.pager.AddMark(p.rows.keys[std::size_t(index)]);
  QVERIFY(p.pager.Marks() == (std::vector<std::int64_t>{100, 100 + 7 * 25, 100 + 7 * 49}));
  const QRect track(0, 0, 15, 200);
  const auto draw = [&](const QRect& thumb) {
    QImage image(15, 200, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    p.pager.DrawTrack(painter, track, thumb);
    return image;
  };
  // A tick at each marked row's place: rows 0, 25 and 49 of 50 over 200
  // pixels.
  QImage image = draw(QRect());
  for (int y = 0; y < 200; ++y) {
    const bool tick = y == 0 || y == 100 || y == 196;
    QCOMPARE(image.pixelColor(7, y) == mark, tick);
  }
  // None under the thumb.
  image = draw(QRect(0, 90, 15, 20));
  QVERIFY(image.pixelColor(7, 100) != mark);
  QVERIFY(image.pixelColor(7, 0) == mark);
  // A marked record that leaves takes its mark along.
  p.rows.keys.erase(p.rows.keys.begin());
  p.pager.Sync(false);
  QVERIFY(p.pager.Marks() == (std::vector<std::int64_t>{100 + 7 * 25, 100 + 7 * 49}));
}

void RowWindowTest::theLogMarksItsErrorLinesInTheTrack() {
  kv::ui::BLogPane pane(2048);
  const QColor accent(220, 0, 0);
  pane.SetStyle(1, kv::ui::FixedFont(QString(), 9), accent);
  pane.resize(500, 200);
  pane.show();
  pane.AddLine(u"\x01" u"an error at the start");
  for (int i = 0; i < 30; ++i) pane.AddLine(u"a plain line");
  pane.SetNextLineStyle(1);
  pane.AddLine(u"an error further on");
  for (int i = 0; i < 30; ++i) pane.AddLine(u"another plain line");
  const std::int64_t first = pane.Roll().DroppedCount();
  QVERIFY(pane.RowPager().Marks() == (std::vector<std::int64_t>{first, first + 31}));
  // The view follows the end; the ticks are in the vertical bar's track.
  QVERIFY(pane.ShowsLast());
  const QImage bar = pane.VerticalBar()->grab().toImage();
  bar.save(QStringLiteral(KORVANE_PICTURE_DIR "/log_track_marks.png"));
  const QRect track = pane.VerticalBar()->TrackRect();
  QCOMPARE(bar.pixelColor(track.center().x(), track.top()), accent);
  QVERIFY(CountHue(bar, track, accent) >= 2 * track.width() - 2);
  // Lines enough to drop the first error line: its mark goes, the other
  // stays on its line's running number.
  const std::int64_t second = first + 31;
  while (pane.Roll().DroppedCount() <= first) pane.AddLine(u"more of the plain lines to fill the log");
  QVERIFY(pane.Roll().DroppedCount() <= second);
  QVERIFY(pane.RowPager().Marks() == std::vector<std::int64_t>{second});
  QVERIFY(pane.Roll().Line(static_cast<std::int32_t>(second - pane.Roll().DroppedCount())).substr(1) ==
          std::u16string_view(u"an error further on"));
}

void RowWindowTest::holdingTheButtonBelowTheRowsScrollsAndExtends() {
  Listing f;
  QVERIFY(f.document.ok);
  const int rows = f.pane.VisibleRows();
  QVERIFY(rows > 10);
  f.Press(f.RowPoint(2, f.BodyX(1)));
  QCOMPARE(f.pane.Page().Cursor(), 2);
  const kv::DIZA_POS pressed = f.pane.Page().CursorPosition();
  const Address lastShown = f.RowAddress(rows - 1);
  // Below the last row: the timer scrolls a line a tick and drags to the
  // last row, so the selection's other end goes past the first page.
  f.Drag(QPoint(f.BodyX(1), f.pane.RowsRect().top() + rows * f.pane.RowHeight() + 2));
  QVERIFY(f.pane.AutoScrolling());
  QTRY_VERIFY(f.RowAddress(0) >= kCode + 4);
  const kv::PageSelection& selection = f.pane.Page().Selection();
  QCOMPARE(int(selection.State()), int(kv::SelectionState::kExtending));
  QVERIFY(selection.Anchor() == pressed);
  QCOMPARE(f.pane.Page().Cursor(), rows - 1);
  QVERIFY(selection.OtherEnd() == f.pane.Page().CursorPosition());
  QVERIFY(selection.OtherEnd().address > lastShown);
  // Back over the rows: the timer stops and the drag follows the mouse.
  f.Drag(f.RowPoint(5, f.BodyX(1)));
  QVERIFY(!f.pane.AutoScrolling());
  const Address top = f.RowAddress(0);
  QTest::qWait(150);
  QCOMPARE(f.RowAddress(0), top);
  QVERIFY(selection.OtherEnd() == f.pane.Page().Row(5).position);
  // The anchor scrolled off the top: the rows down to the cursor are selected.
  f.pane.grab().toImage().save(QStringLiteral(KORVANE_PICTURE_DIR "/listing_drag_selection.png"));
  // Above the rows it scrolls back up; the release stops it.
  f.Drag(QPoint(f.BodyX(1), f.pane.RowsRect().top() - 2));
  QVERIFY(f.pane.AutoScrolling());
  QTRY_VERIFY(f.RowAddress(0) <= top - 2);
  QVERIFY(selection.OtherEnd() == f.pane.Page().CursorPosition());
  QCOMPARE(f.pane.Page().Cursor(), 0);
  f.Release(QPoint(f.BodyX(1), f.pane.RowsRect().top() - 2));
  QVERIFY(!f.pane.AutoScrolling());
  const Address stopped = f.RowAddress(0);
  QTest::qWait(150);
  QCOMPARE(f.RowAddress(0), stopped);
  QVERIFY(selection.Anchor() == pressed);
}

void RowWindowTest::draggingASeparatorResizesTheZoneBeforeIt_data() {
  QTest::addColumn<uint>("zone");
  QTest::newRow("address") << kv::ui::kZoneAddress;
  QTest::newRow("dump") << kv::ui::kZoneDump;
}

void RowWindowTest::draggingASeparatorResizesTheZoneBeforeIt() {
  QFETCH(uint, zone);
  Listing f;
  QVERIFY(f.document.ok);
  const kv::ui::BZoneLine& line = f.pane.BodyLine();
  const kv::ui::BZone* resized = line.ZoneById(zone);
  const kv::ui::BZone* body = line.ZoneById(kv::ui::kZoneBody);
  const int width = resized->Width();
  const int bodyLeft = body->Left();
  QCOMPARE(resized->MaxWidth(), width);
  const int separator = resized->Left() + width;
  QVERIFY(separator > f.pane.FrozenWidth());
  // The separator shows the resize cursor; a press on it moves no cursor.
  f.Hover(f.RowPoint(3, separator));
  QCOMPARE(f.pane.cursor().shape(), Qt::SplitHCursor);
  const auto drag = [&](int from, int to) {
    f.Press(f.RowPoint(3, from));
    f.Drag(f.RowPoint(3, to));
    f.Release(f.RowPoint(3, to));
  };
  drag(separator, separator - 30);
  QCOMPARE(f.pane.Page().Cursor(), 0);
  QCOMPARE(resized->Width(), width - 30);
  QCOMPARE(body->Left(), bodyLeft - 30);
  // Wider than its widest is not possible: the drag stops there.
  drag(separator - 30, separator + 40);
  QCOMPARE(resized->Width(), width);
  QCOMPARE(body->Left(), bodyLeft);
  // Nor narrower than the least width.
  drag(separator, resized->Left() - 50);
  QCOMPARE(resized->Width(), FileDizaPane::kMinDragWidth);
  QCOMPARE(body->Left(), bodyLeft - width + FileDizaPane::kMinDragWidth);
  // The text lines follow the body line's columns; a press a little away
  // from the separator clicks the row instead.
  drag(resized->Left() + FileDizaPane::kMinDragWidth, separator);
  QCOMPARE(resized->Width(), width);
  f.Press(f.RowPoint(3, separator + 8));
  f.Release(f.RowPoint(3, separator + 8));
  QCOMPARE(resized->Width(), width);
  QCOMPARE(f.pane.Page().Cursor(), 3);
}

void RowWindowTest::aFollowableWordUnderTheMouseTakesTheClickColour() {
  std::vector<std::uint8_t> bytes = Bytes();
  bytes[0] = 0xEB;  // jmp 00001040
  bytes[1] = 0x3E;
  bytes[2] = 0xEB;  // jmp 00001040
  bytes[3] = 0x3C;
  Listing f(bytes);
  QVERIFY(f.document.ok);
  QVERIFY(QTest::qWaitForWindowExposed(&f.pane));
  const QColor click = kv::ui::ColorOf(f.document.Doc().GetOptions().CodeColors.CodeClickAddress.Color());
  QCOMPARE(click, QColor(255, 0, 0));
  const std::u16string text = f.pane.Page().Row(0).text;
  QVERIFY(f.pane.Page().Row(1).text == text);
  const auto begin = static_cast<int>(text.find(u"00001040"));
  QVERIFY2(begin > 0, QString::fromStdU16String(text).toUtf8());
  const int end = begin + 8;
  const auto red = [&](int row) { return CountHue(f.pane.grab().toImage(), f.BodyCells(row, begin, end), click); };
  QCOMPARE(red(0), 0);
  QCOMPARE(red(1), 0);

  // Only the hovered row's rectangle is painted again.
  QTest::qWait(50);
  QRegion painted;
  struct Watch final : QObject {
    QRegion* region;
    explicit Watch(QRegion* r) : region(r) {}
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::Paint) *region += static_cast<QPaintEvent*>(event)->region();
      return false;
    }
  } watch(&painted);
  f.pane.installEventFilter(&watch);
  f.Hover(f.RowPoint(1, f.BodyX(begin + 3)));
  QCOMPARE(f.pane.Hovered().row, 1);
  QCOMPARE(f.pane.Hovered().target, kCode + 0x40);
  QCOMPARE(f.pane.cursor().shape(), Qt::PointingHandCursor);
  QTRY_VERIFY(!painted.isEmpty());
  QVERIFY2(f.pane.RowRect(1).contains(painted.boundingRect()),
           qPrintable(QStringLiteral("painted %1,%2 %3x%4").arg(painted.boundingRect().x()).arg(painted.boundingRect().y())
                          .arg(painted.boundingRect().width()).arg(painted.boundingRect().height())));
  f.pane.removeEventFilter(&watch);
  QVERIFY(red(1) > 10);
  QCOMPARE(red(0), 0);
  const QImage hovered = f.pane.grab().toImage();
  hovered.save(QStringLiteral(KORVANE_PICTURE_DIR "/listing_hover.png"));
  // The rest of the row keeps its colours.
  QCOMPARE(CountHue(hovered, f.BodyCells(1, 0, begin), click), 0);

  // Along the word nothing changes; to the other row the colour goes along.
  f.Hover(f.RowPoint(1, f.BodyX(end - 1)));
  QCOMPARE(f.pane.Hovered().row, 1);
  f.Hover(f.RowPoint(0, f.BodyX(begin)));
  QCOMPARE(f.pane.Hovered().row, 0);
  QVERIFY(red(0) > 10);
  QCOMPARE(red(1), 0);
  // The mnemonic is not followed: no colour.
  f.Hover(f.RowPoint(0, f.BodyX(1)));
  QCOMPARE(f.pane.Hovered().row, -1);
  QCOMPARE(red(0), 0);
  QCOMPARE(f.pane.cursor().shape(), Qt::ArrowCursor);
  // Leaving the window takes the colour away.
  f.Hover(f.RowPoint(0, f.BodyX(begin + 1)));
  QVERIFY(red(0) > 10);
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(&f.pane, &leave);
  QCOMPARE(f.pane.Hovered().row, -1);
  QCOMPARE(red(0), 0);
  // A page move under a resting mouse looks at the new word there: the next
  // page holds NOPs only, and back on the first page the jump is under it.
  f.Hover(f.RowPoint(0, f.BodyX(begin + 1)));
  QVERIFY(red(0) > 10);
  QKeyEvent pageDown(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
  QCoreApplication::sendEvent(&f.pane, &pageDown);
  QVERIFY(f.RowAddress(0) > kCode + 3);
  QCOMPARE(f.pane.Hovered().row, -1);
  QCOMPARE(red(0), 0);
  QKeyEvent pageUp(QEvent::KeyPress, Qt::Key_PageUp, Qt::NoModifier);
  QCoreApplication::sendEvent(&f.pane, &pageUp);
  QCOMPARE(f.RowAddress(0), kCode);
  QCOMPARE(f.pane.Hovered().row, 0);
  QVERIFY(red(0) > 10);
}

void RowWindowTest::scrollingSidewaysMovesTheRowsUnderTheFrozenColumns() {
  Listing f;
  QVERIFY(f.document.ok);
  f.pane.resize(420, 300);
  QVERIFY(QTest::qWaitForWindowExposed(&f.pane));
  const int frozen = f.pane.FrozenWidth();
  QVERIFY(frozen > 0);
  // Flags in the frozen gutter, so that a gutter drawn where the rows went
  // would show.
  for (int row : {1, 3, 4}) f.document.Doc().Bookmarks().SetBookmark(f.RowAddress(row), u"", 0);
  f.pane.Refill();
  const QRect rows = f.pane.RowsRect();
  const QImage before = f.pane.grab().toImage();
  constexpr int kStep = FileDizaPane::kSideStep;
  for (int steps = 1; steps <= 3; ++steps) {
    QTest::keyClick(&f.pane, Qt::Key_Right);
    QCOMPARE(f.pane.HorizontalOffset(), steps * kStep);
    const QImage after = f.pane.grab().toImage();
    const int shift = steps * kStep;
    int gutterChanged = 0;
    int rowsMisplaced = 0;
    for (int y = rows.top(); y <= rows.bottom(); ++y) {
      for (int x = rows.left(); x < rows.left() + frozen; ++x) gutterChanged += after.pixel(x, y) != before.pixel(x, y);
      for (int x = rows.left() + frozen; x + shift <= rows.right(); ++x) {
        rowsMisplaced += after.pixel(x, y) != before.pixel(x + shift, y);
      }
    }
    QCOMPARE(gutterChanged, 0);
    QCOMPARE(rowsMisplaced, 0);
  }
  QTest::keyClick(&f.pane, Qt::Key_Home);
  QCOMPARE(f.pane.HorizontalOffset(), 0);
  QVERIFY(f.pane.grab().toImage() == before);
}

QTEST_MAIN(RowWindowTest)
#include "row_window_test.moc"
