// Pictures of the listing of a real executable as a user sees it: the file
// window with its button bar, the listing with names, references, data and
// strings, a closed and an open collapse, bookmarks and a selection, grabbed
// into the build folder to be looked at. The test also checks the colours
// of the grabbed pixels against the options the listing paints with.
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>

#include "app_test_support.h"
#include "config/options.h"
#include "document/file_document.h"
#include "platform/lock.h"
#include "session/activities.h"
#include "ui/file_pane.h"
#include "ui/file_tabber.h"
#include "ui/listing/file_diza_pane.h"
#include "ui/v_app.h"

class ListingPicturesTest : public QObject {
  Q_OBJECT

 private slots:
  void listingOfAnExecutable();
};

namespace {

QString Save(QWidget* widget, const char* name) {
  const QString path = QString(KORVANE_PICTURE_DIR) + "/" + name;
  return widget->grab().save(path) ? path : QString();
}

QColor Bgr(std::uint32_t bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

}  // namespace

void ListingPicturesTest::listingOfAnExecutable() {
  const QString file = "/bin/ls";
  if (!QFile::exists(file)) QSKIP("no /bin/ls on this machine");
  kv::app::CApp app;
  QVERIFY(app.InitInstance({}, kv::test::TestPaths()));
  kv::ui::VApp* window = app.MainWindow();
  QSignalSpy started(window, &kv::ui::VApp::startFinished);
  QVERIFY(started.wait(5000));
  window->resize(1280, 800);
  kv::test::DialogAnswerer answerer(window, kv::test::DialogAnswerer::Accept);
  QVERIFY(window->OpenFile(file, true));
  kv::ui::FilePane* pane = window->Tabber()->ActiveWindow();
  QVERIFY(pane != nullptr);
  kv::FileDocument* document = pane->Document();
  QTRY_VERIFY_WITH_TIMEOUT(document->IsReady(), 20000);
  QTRY_VERIFY_WITH_TIMEOUT(!kv::ActivitiesOf(*document).Any(), 30000);
  QTest::qWait(200);
  kv::ui::FileDizaPane* listing = pane->Listing();
  listing->setFocus();
  QTest::qWait(50);
  QVERIFY(!Save(window, "listing_start.png").isEmpty());

  // A page of code with names and references: the code segment a little in.
  kv::Address text = kv::kNoAddress;
  kv::Address rodata = kv::kNoAddress;
  {
    kv::LockGuard markup(document->MarkupLock());
    for (std::int32_t i = 0; i < document->SegmentCount(); ++i) {
      const kv::KSegment* segment = document->SegmentAt(i);
      const QString name = QString::fromStdU16String(segment->Name());
      if (name == ".text") text = segment->Start();
      if (name == ".rodata") rodata = segment->Start();
    }
  }
  QVERIFY(text != kv::kNoAddress);
  QVERIFY(listing->GoToAddress(text + 0x40));
  // A collapse over a few lines, closed, and the open collapse after it.
  const int first = listing->Page().Cursor() + 2;
  const kv::Address from = listing->Page().Row(first).position.address;
  const kv::Address to = listing->Page().Row(first + 3).position.address;
  const kv::Address after = listing->Page().Row(first + 5).position.address;
  const kv::Address until = listing->Page().Row(first + 8).position.address;
  QVERIFY(document->AddCollapse(from, to - from, true));
  QVERIFY(document->AddCollapse(after, until - after, false));
  listing->Refill();
  QTest::keyClick(listing, Qt::Key_B);  // bookmarks on the cursor line and two below
  QTest::keyClick(listing, Qt::Key_Down);
  QTest::keyClick(listing, Qt::Key_B);
  for (int i = 0; i < 8; ++i) QTest::keyClick(listing, Qt::Key_Down);
  // A selection of three lines, fixed when Shift goes up.
  for (int i = 0; i < 2; ++i) {
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::ShiftModifier);
    QCoreApplication::sendEvent(listing, &down);
  }
  QKeyEvent shiftUp(QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier);
  QCoreApplication::sendEvent(listing, &shiftUp);
  QTest::keyClick(listing, Qt::Key_B);
  QTest::qWait(50);
  QVERIFY(!Save(listing, "listing_code.png").isEmpty());
  QVERIFY(!Save(window, "listing_window.png").isEmpty());
  {
    // The gutter and the flags four times as large, to look at the marks.
    const QImage whole = listing->grab().toImage();
    const int top = listing->RowsRect().top() + (first - 3) * listing->RowHeight();
    const QImage zoom = whole.copy(0, top, 220, 12 * listing->RowHeight()).scaled(880, 48 * listing->RowHeight());
    QVERIFY(zoom.save(QString(KORVANE_PICTURE_DIR) + "/listing_gutter_zoom.png"));
  }

  // The pixel colours the grey theme gives the listing.
  const kv::OptionsCodeColors& colors = document->GetOptions().CodeColors;
  const QImage image = listing->grab().toImage();
  const QRect rows = listing->RowsRect();
  const int cursorY = rows.top() + listing->Page().Cursor() * listing->RowHeight() + 1;
  const int x = listing->FrozenWidth() + 1;
  QCOMPARE(image.pixelColor(x, cursorY), Bgr(listing->hasFocus() ? colors.CodeInfocus.Color() : colors.CodeOutfocus.Color()));
  int plain = -1;
  for (int row = 0; row < listing->VisibleRows(); ++row) {
    if (!listing->Page().IsCursorRow(row) && listing->Page().RowMark(row) == 0) plain = row;
  }
  QVERIFY(plain >= 0);
  QCOMPARE(image.pixelColor(x, rows.top() + plain * listing->RowHeight() + 1), Bgr(colors.CodeBk.Color()));

  // Read-only data: strings made at the cursor with the Asciiz key, from the
  // first "Usage" text on.
  kv::Address usage = rodata;
  for (kv::Address at = rodata; rodata != kv::kNoAddress && usage == rodata && at < rodata + 0x10000; at += 4000) {
    char bytes[4096] = {};
    const int got = document->ReadBytes(at, bytes, sizeof bytes);
    const QByteArray chunk(bytes, got);
    if (const qsizetype found = chunk.indexOf("Usage"); found >= 0) usage = at + found;
    if (got <= 0) break;
  }
  if (rodata != kv::kNoAddress) {
    QVERIFY(listing->GoToAddress(usage));
    for (int i = 0; i < 6; ++i) {
      QTest::keyClick(listing, Qt::Key_A);
      QTest::keyClick(listing, Qt::Key_Down);
    }
    QVERIFY(!Save(listing, "listing_data.png").isEmpty());
    const QImage whole = listing->grab().toImage();
    const int top = listing->RowsRect().top() + listing->Page().Cursor() * listing->RowHeight();
    QVERIFY(whole.copy(150, top - 7 * listing->RowHeight(), 400, 8 * listing->RowHeight())
                .scaled(1200, 24 * listing->RowHeight())
                .save(QString(KORVANE_PICTURE_DIR) + "/listing_dump_zoom.png"));
  }
  qInfo("pictures in %s", KORVANE_PICTURE_DIR);
}

QTEST_MAIN(ListingPicturesTest)
#include "listing_pictures_test.moc"
