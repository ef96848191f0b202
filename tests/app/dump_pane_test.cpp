// The dump pane headless: the three column layouts and the address kind as
// painted, following a real listing's cursor (a third from the top when the
// byte leaves the page, never while the pane has the focus), the listing's
// selection marked, the keys, and the hover text with "n/a".
//
// The document is an idle one over 0x3000 bytes: code at 0x401000 from
// offset 0 (0x1000 bytes), data at 0x403000 from offset 0x2000 (0x800
// bytes); offsets 0x1000-0x1FFF and 0x2800 on have no address.
#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QTest>

#include "config/command_ids.h"
#include "config/options.h"
#include "document/messages.h"
#include "support/idle_document.h"
#include "ui/dump/file_dump_pane.h"
#include "ui/listing/file_diza_pane.h"
#include "ui/listing/zone_paint.h"

using kv::Address;
using kv::ui::FileDumpPane;
using kv::ui::FileDizaPane;

namespace {

std::vector<std::uint8_t> Bytes() {
  std::vector<std::uint8_t> bytes(0x3000);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
  const char text[] = "Korvane dump text";
  std::copy(text, text + sizeof text - 1, bytes.begin() + 0x2000);
  return bytes;
}

class DumpDocument final : public kv::test_support::IdleDocument {
 public:
  DumpDocument() : IdleDocument(QDir::tempPath().toStdString() + "/korvane-dump-XXXXXX", Bytes()) {
    Open(kv::test_support::IdleServices(), 32);
    ok = Started() && Code(0x401000, 0, 0x1000) && Data(0x403000, 0x2000, 0x800);
  }
  bool ok = false;
};

struct Fixture {
  DumpDocument document;
  FileDizaPane listing;
  FileDumpPane dump;

  Fixture() {
    listing.resize(800, 400);
    listing.AttachDocument(&document.Doc());
    dump.resize(900, 300);
    dump.AttachDocument(&document.Doc());
    dump.SetListing(&listing);
    document.Window().Queue().SetListing([this](const kv::Message& message) { listing.OnMessage(message); });
    document.Window().Queue().AddDescendant([this](const kv::Message& message) { dump.OnMessage(message); });
    listing.show();
    dump.show();
    listing.Page().Top();
    listing.AfterMove();
  }
  std::int64_t Top() const { return dump.TopOffset(); }
  std::int64_t Page() const { return dump.Geometry().PageBytes(); }
  int HexX(int byte) const;
  int TextX(int byte) const;
  void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QCoreApplication::sendEvent(&dump, &press);
  }
  QImage Picture(const char* name) {
    const QImage image = dump.grab().toImage();
    image.save(QStringLiteral(KORVANE_PICTURE_DIR "/%1.png").arg(QLatin1String(name)));
    return image;
  }
};

// Columns found from the hover: the pane answers which offset lies under a
// point, so the test walks a row from the left until the byte it wants.
int FindX(const FileDumpPane& dump, int row, std::int64_t wanted, int from) {
  const int y = dump.RowsRect().top() + row * dump.RowHeight() + dump.RowHeight() / 2;
  for (int x = from; x < dump.RowsRect().right(); ++x) {
    if (dump.OffsetAt(QPoint(x, y)) == wanted) return x + 2;
  }
  return -1;
}

int Fixture::HexX(int byte) const { return FindX(dump, 0, Top() + byte, 0); }

int Fixture::TextX(int byte) const {
  const int lastHex = FindX(dump, 0, Top() + dump.Geometry().bytesPerRow - 1, 0);
  return FindX(dump, 0, Top() + byte, lastHex + 8);
}

int CountColor(const QImage& image, const QRect& area, QColor color) {
  int count = 0;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) count += image.pixelColor(x, y) == color ? 1 : 0;
  }
  return count;
}

}  // namespace

class DumpPaneTest : public QObject {
  Q_OBJECT

 private slots:
  void layoutsAndAddressKindChangeWhatIsPainted();
  void followsTheListingCursorOffThePage();
  void doesNotScrollWhileItHasTheFocus();
  void showsTheListingsSelection();
  void keysMoveThePage_data();
  void keysMoveThePage();
  void hoverNamesOffsetAndAddress();
};

void DumpPaneTest::layoutsAndAddressKindChangeWhatIsPainted() {
  Fixture f;
  QVERIFY(f.document.ok);
  QCOMPARE(f.dump.Columns(), kv::DumpColumns::kHexAndText);
  struct Shown {
    kv::DumpColumns columns;
    int bytesPerRow;
    int places;  // the places on a row where its first byte is found
    QImage image;
  };
  std::vector<Shown> shown;
  const char* names[] = {"dump_hex_and_text", "dump_hex_only", "dump_text_only"};
  for (int i = 0; i < 3; ++i) {
    const int row0 = f.dump.RowsRect().top() + f.dump.RowHeight() / 2;
    int columns = 0;
    bool inside = false;
    for (int x = 0; x < f.dump.width(); ++x) {
      const bool on = f.dump.OffsetAt(QPoint(x, row0)) == f.Top();
      columns += on && !inside ? 1 : 0;
      inside = on;
    }
    shown.push_back({f.dump.Columns(), f.dump.Geometry().bytesPerRow, columns, f.Picture(names[i])});
    QVERIFY(f.dump.Command(kv::kCmdDumpTextLayout));
  }
  // the fourth press is back at the first layout
  QCOMPARE(f.dump.Columns(), kv::DumpColumns::kHexAndText);
  QCOMPARE(shown[1].columns, kv::DumpColumns::kHexOnly);
  QCOMPARE(shown[2].columns, kv::DumpColumns::kTextOnly);
  // A cell of three characters, of two, of one: more bytes fit each time.
  QVERIFY(shown[0].bytesPerRow < shown[1].bytesPerRow);
  QVERIFY(shown[1].bytesPerRow < shown[2].bytesPerRow);
  QVERIFY(shown[0].image != shown[1].image && shown[1].image != shown[2].image);
  // Which columns a byte can be found in.
  QCOMPARE(shown[0].places, 2);
  QCOMPARE(shown[1].places, 1);
  QCOMPARE(shown[2].places, 1);

  // Virtual addresses first, file offsets after 411, and back.
  QCOMPARE(f.dump.AddressTextOf(0), QStringLiteral("00401000"));
  QVERIFY(f.dump.Command(kv::kCmdDumpAddressKind));
  QVERIFY(f.dump.ShowsOffsets());
  QCOMPARE(f.dump.AddressTextOf(0), QStringLiteral("00000000"));
  const QImage offsets = f.Picture("dump_file_offsets");
  QVERIFY(offsets != shown[0].image);
  QVERIFY(f.dump.Command(kv::kCmdDumpAddressKind));
  QCOMPARE(f.dump.AddressTextOf(0), QStringLiteral("00401000"));
  QVERIFY(!f.dump.Command(kv::kCmdCopyToClipboard));
}

void DumpPaneTest::followsTheListingCursorOffThePage() {
  Fixture f;
  QVERIFY(f.document.ok);
  QCOMPARE(f.Top(), 0);
  const int bpr = f.dump.Geometry().bytesPerRow;
  const int rows = f.dump.Geometry().rows;
  QVERIFY(rows >= 6);
  // 0x403400 is file offset 0x2400, far past the first page.
  QVERIFY(f.listing.GoToAddress(0x403400));
  QCOMPARE(f.dump.Marks().cursorOffset, 0x2400);
  QCOMPARE(f.Top(), 0x2400 - (rows / 3) * bpr);
  QVERIFY(f.dump.Marks().cursorLength >= 1);
  // A byte already on the page moves nothing.
  const std::int64_t top = f.Top();
  QVERIFY(f.listing.GoToAddress(0x403410));  // the next line of the data
  QCOMPARE(f.Top(), top);
  QCOMPARE(f.dump.Marks().cursorOffset, 0x2410);
  // The cursor's bytes are painted behind in FoundBk.
  const QColor found = kv::ui::ColorOf(f.document.Doc().GetOptions().CodeColors.FoundBk.Color());
  const QImage image = f.Picture("dump_following");
  const int row = static_cast<int>((0x2410 - top) / bpr);
  const QRect band(0, f.dump.RowsRect().top() + row * f.dump.RowHeight(), f.dump.RowsRect().width(), f.dump.RowHeight());
  QVERIFY(CountColor(image, band, found) > 20);
  // A plain move of the listing's cursor tells no message: the pane follows
  // the listing's burst of moves.
  QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
  QCoreApplication::sendEvent(&f.listing, &down);
  QTRY_COMPARE(f.dump.Marks().cursorOffset, 0x2420);
}

void DumpPaneTest::doesNotScrollWhileItHasTheFocus() {
  Fixture f;
  QVERIFY(f.document.ok);
  f.dump.activateWindow();
  f.dump.setFocus();
  QApplication::setActiveWindow(&f.dump);
  QTRY_VERIFY(f.dump.hasFocus());
  QVERIFY(f.listing.GoToAddress(0x403400));
  // the user reads the dump: it stays
  QCOMPARE(f.Top(), 0);
  // the marks still follow
  QCOMPARE(f.dump.Marks().cursorOffset, 0x2400);
}

void DumpPaneTest::showsTheListingsSelection() {
  Fixture f;
  QVERIFY(f.document.ok);
  QVERIFY(f.listing.GoToAddress(0x401000));
  for (int i = 0; i < 3; ++i) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Down, Qt::ShiftModifier);
    QCoreApplication::sendEvent(&f.listing, &press);
  }
  Address start = kv::kNoAddress;
  std::int64_t length = 0;
  QVERIFY(f.listing.Selection(&start, &length));
  QCOMPARE(f.dump.Marks().selectionOffset, start - 0x401000);
  QCOMPARE(f.dump.Marks().selectionLength, length);
  const QImage image = f.Picture("dump_selection");
  const QColor selected = kv::ui::ColorOf(f.document.Doc().GetOptions().CodeColors.SelectLinesBk.Color());
  const QRect firstRow(0, f.dump.RowsRect().top(), f.dump.RowsRect().width(), f.dump.RowHeight());
  QVERIFY(CountColor(image, firstRow, selected) > 20);
  // Dropping the selection in the listing drops it here.
  QKeyEvent plain(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
  QCoreApplication::sendEvent(&f.listing, &plain);
  QCOMPARE(f.dump.Marks().selectionOffset, -1);
}

void DumpPaneTest::keysMoveThePage_data() {
  QTest::addColumn<int>("key");
  QTest::addColumn<int>("modifiers");
  QTest::addColumn<QString>("expected");  // in rows (r), pages (p), bytes (b), e (end)
  QTest::newRow("page down") << int(Qt::Key_PageDown) << 0 << QStringLiteral("p");
  QTest::newRow("down") << int(Qt::Key_Down) << 0 << QStringLiteral("r");
  QTest::newRow("ctrl right") << int(Qt::Key_Right) << int(Qt::ControlModifier) << QStringLiteral("b");
  QTest::newRow("ctrl end") << int(Qt::Key_End) << int(Qt::ControlModifier) << QStringLiteral("e");
  QTest::newRow("up at the start") << int(Qt::Key_Up) << 0 << QStringLiteral("0");
  QTest::newRow("ctrl left at the start") << int(Qt::Key_Left) << int(Qt::ControlModifier) << QStringLiteral("0");
}

void DumpPaneTest::keysMoveThePage() {
  QFETCH(int, key);
  QFETCH(int, modifiers);
  QFETCH(QString, expected);
  Fixture f;
  QVERIFY(f.document.ok);
  const std::int64_t size = 0x3000;
  std::int64_t want = 0;
  if (expected == "p") want = f.Page();
  if (expected == "r") want = f.dump.Geometry().bytesPerRow;
  if (expected == "b") want = 1;
  if (expected == "e") want = size - f.Page();
  f.Key(key, Qt::KeyboardModifiers(modifiers));
  QCOMPARE(f.Top(), want);
  // Every move has its way back.
  const int back = key == Qt::Key_PageDown ? Qt::Key_PageUp
                   : key == Qt::Key_Down   ? Qt::Key_Up
                   : key == Qt::Key_Right  ? Qt::Key_Left
                   : key == Qt::Key_End    ? Qt::Key_Home
                                           : key;
  f.Key(back, Qt::KeyboardModifiers(modifiers));
  QCOMPARE(f.Top(), 0);
}

void DumpPaneTest::hoverNamesOffsetAndAddress() {
  Fixture f;
  QVERIFY(f.document.ok);
  const int y0 = f.dump.RowsRect().top() + f.dump.RowHeight() / 2;
  QCOMPARE(f.dump.HoverText(QPoint(f.HexX(3), y0)), QStringLiteral("FileOffset: 00000003\r\nAddress: 00401003"));
  QCOMPARE(f.dump.HoverText(QPoint(f.TextX(5), y0)), QStringLiteral("FileOffset: 00000005\r\nAddress: 00401005"));
  // the address column is no byte
  QVERIFY(f.dump.HoverText(QPoint(2, y0)).isEmpty());
  // A page on the bytes no segment maps.
  f.dump.Command(kv::kCmdDumpAddressKind);
  for (int i = 0; i < 0x1000; ++i) f.Key(Qt::Key_Right, Qt::ControlModifier);
  QCOMPARE(f.Top(), 0x1000);
  QCOMPARE(f.dump.HoverText(QPoint(f.HexX(0), y0)), QStringLiteral("FileOffset: 00001000\r\nAddress: n/a"));
  QCOMPARE(f.dump.AddressTextOf(0), QStringLiteral("00001000"));
  f.dump.Command(kv::kCmdDumpAddressKind);
  // no address for an unmapped row
  QCOMPARE(f.dump.AddressTextOf(0), QString());
  f.Picture("dump_no_address");
}

QTEST_MAIN(DumpPaneTest)
#include "dump_pane_test.moc"
