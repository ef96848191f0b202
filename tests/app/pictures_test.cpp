// Pictures of the program as a user first sees it: the main window with the
// start screen and the open-file dialog over an ELF64 file, grabbed into the
// build folder to be looked at.
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "app_test_support.h"
#include "document/file_document.h"
#include "session/activities.h"
#include "session/session.h"
#include "ui/file_pane.h"
#include "ui/file_tabber.h"
#include "ui/start_screen.h"
#include "ui/open_file_dialog.h"
#include "ui/v_app.h"

class PicturesTest : public QObject {
  Q_OBJECT

 private slots:
  void startScreenAndOpenFileDialog();
};

void PicturesTest::startScreenAndOpenFileDialog() {
  kv::app::CApp app;
  QVERIFY(app.InitInstance({}, kv::test::TestPaths()));
  kv::ui::VApp* window = app.MainWindow();
  QSignalSpy started(window, &kv::ui::VApp::startFinished);
  QVERIFY(started.wait(5000));
  window->resize(1100, 720);
  QTest::qWait(100);
  const QString start = QString(KORVANE_PICTURE_DIR) + "/start_screen.png";
  QVERIFY(window->grab().save(start));

  const QString file = QFile::exists("/bin/ls") ? "/bin/ls" : kv::test::MakeDataFile(QTemporaryDir(), "x", 16);
  app.GetSession()->Open().fileName = kv::StringW::FromUtf8(file.toStdString());
  kv::ui::DOpenfile dialog(app.GetSession()->Parsers(), app.GetSession()->Open(), window);
  dialog.show();
  QVERIFY(kv::test::WaitForOk(dialog));
  QTest::qWait(100);
  const QString picture = QString(KORVANE_PICTURE_DIR) + "/open_file_dialog.png";
  QVERIFY(dialog.grab().save(picture));
  QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
  QCOMPARE(dialog.result(), int(QDialog::Accepted));

  // The document in its tab once its parse and scans have ended.
  kv::test::DialogAnswerer answerer(window, kv::test::DialogAnswerer::Accept);
  QVERIFY(window->OpenFile(file, true));
  kv::ui::FilePane* pane = window->Tabber()->ActiveWindow();
  QVERIFY(pane != nullptr);
  QTRY_VERIFY_WITH_TIMEOUT(pane->Document()->IsReady(), 20000);
  QTRY_VERIFY_WITH_TIMEOUT(!kv::ActivitiesOf(*pane->Document()).Any(), 20000);
  QTest::qWait(200);
  const QString tab = QString(KORVANE_PICTURE_DIR) + "/file_tab.png";
  QVERIFY(window->grab().save(tab));
  qInfo("pictures: %s %s %s", qPrintable(start), qPrintable(picture), qPrintable(tab));
}

QTEST_MAIN(PicturesTest)
#include "pictures_test.moc"
