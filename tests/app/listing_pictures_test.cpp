// Pictures of the listing of a real executable as a user sees it: the file
// window with its button bar, the listing with names, references, data and
// strings, a closed and an open collapse, bookmarks and a selection, grabbed
// into the build folder to be looked at. The test also checks the colours
// of the grabbed pixels against the options the listing paints with.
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

  // Further in: a page of code with names and references.
  for (int i = 0; i < 6; ++i) QTest::keyClick(listing, Qt::Key_PageDown);
  QTest::keyClick(listing, Qt::Key_B);  // a bookmark on the cursor line
  QTest::keyClick(listing, Qt::Key_Down);
  QTest::keyClick(listing, Qt::Key_Down);
  QTest::keyClick(listing, Qt::Key_Down, Qt::ShiftModifier);
  QTest::keyClick(listing, Qt::Key_Down, Qt::ShiftModifier);
  QTest::keyRelease(listing, Qt::Key_Shift);
  QTest::qWait(50);
  QVERIFY(!Save(listing, "listing_code.png").isEmpty());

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

  // Strings and data further down: the end of the listing.
  QTest::keyClick(listing, Qt::Key_End, Qt::ControlModifier);
  for (int i = 0; i < 30; ++i) QTest::keyClick(listing, Qt::Key_PageUp);
  QVERIFY(!Save(listing, "listing_data.png").isEmpty());
  qInfo("pictures in %s", KORVANE_PICTURE_DIR);
}

QTEST_MAIN(ListingPicturesTest)
#include "listing_pictures_test.moc"
