// The main window over the session: start-up with and without files, the
// usage box, the file tabs and their documents, the File menu's states and
// dropped files on the start screen.
#include <QAction>
#include <QApplication>
#include <QStyle>
#include <QImage>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QCheckBox>
#include <QComboBox>
#include <QMimeData>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <QUrl>
#include <optional>
#include <thread>
#include <vector>

#include "app_test_support.h"
#include "config/color_theme.h"
#include "config/command_ids.h"
#include "document/file_document.h"
#include "session/session.h"
#include "session/saved_state.h"
#include "state/state_keeper.h"
#include "ui/file_pane.h"
#include "ui/file_tabber.h"
#include "ui/start_screen.h"
#include "ui/v_app.h"

using kv::app::CApp;
using kv::test::DialogAnswerer;
using kv::ui::FileTabber;
using kv::ui::VApp;

class MainWindowTest : public QObject {
  Q_OBJECT

 private slots:
  // Runs first: the documents of this process get the identifiers 1, 2, 3.
  void threeFilesOpenAsTabsOneTwoThreeAndClosingFollowsTheRules();
  void startWithoutArgumentsShowsTheStartScreenAndNoDialog();
  void badCommandLinesShowTheUsageBoxAndEndTheStart();
  void cancelledDialogOpensNothing();
  void droppingThreeFilesOpensTheDialogOnceForTheFirst();
  void resizingStopsAt800x600();
  void doubleClickOnTheTabsReopensTheActiveDocumentInItsTab();
  void theWindowComesBackWhereItWasLeft();
  void middleButtonClosesTheTabUnderTheMouse();
  void startLogOpensOnlyWebAddresses();
  void theOpenDialogIsThemedAndReopensWhereItWasLeft();
  void closingAsksAboutTheSavedStateAndReopeningRestoresIt();
  void theRestoreBoxDecidesAndAReopenedTabKeepsItsMarkup();

 private:
  QTemporaryDir dir_;
};

// Documents get their identifiers in creation order and the command-line names are opened in
// order, so tab i ends up holding document i + 1. For example, files[2] ("three.bin") gets
// identifier 3 at index 2.
void MainWindowTest::threeFilesOpenAsTabsOneTwoThreeAndClosingFollowsTheRules() {
  const QStringList files = {kv::test::MakeDataFile(dir_, "one.bin", 4096),
                             kv::test::MakeDataFile(dir_, "two.bin", 4096),
                             kv::test::MakeDataFile(dir_, "three.bin", 4096)};
  CApp app;
  QVERIFY(app.InitInstance({files[0].toStdString(), files[1].toStdString(), files[2].toStdString()},
                           kv::test::TestPaths()));
  VApp* window = app.MainWindow();
  // The answerer is installed before started.wait spins the event loop, so it is in place when the
  // start shows its dialogs. It accepts each dialog and records how many appeared and for which
  // names: one per file here, in command-line order.
  DialogAnswerer answerer(window, DialogAnswerer::Accept);
  QSignalSpy started(window, &VApp::startFinished);
  QVERIFY(started.wait(20000));
  QCOMPARE(answerer.Count(), 3);
  QCOMPARE(answerer.FileNames(), files);

  FileTabber* tabs = window->Tabber();
  QCOMPARE(tabs->Count(), 3);
  QVERIFY(!window->StartScreenShown());
  for (int i = 0; i < 3; ++i) {
    QCOMPARE(tabs->Window(i)->Document()->Id(), static_cast<std::uint32_t>(i + 1));
    QCOMPARE(tabs->Title(i), QFileInfo(files[i]).fileName());
  }
  // Each file was focused when it opened: the last one is active.
  QCOMPARE(tabs->ActiveIndex(), 2);
  // Open is disabled as long as any tab is open and is enabled again only once the last tab
  // closes, as the end of this test checks.
  QVERIFY(!window->OpenAction()->isEnabled());
  QVERIFY(window->CloseAction()->isEnabled());
  // The parse runs on a worker; its messages reach the window through the
  // event loop and the internal parser's one segment shows.
  for (int i = 0; i < 3; ++i) {
    kv::ui::FilePane* pane = tabs->Window(i);
    QTRY_VERIFY_WITH_TIMEOUT(pane->Document()->IsReady(), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(pane->SegmentRows().size(), 1, 5000);
    // The parsing popup went with the parse.
    QCOMPARE(pane->Popup(), nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(pane->LogText().contains(QFileInfo(files[i]).fileName()), 5000);
    // Once the parse and the scans are done no lamp is left on the tab.
    QTRY_VERIFY_WITH_TIMEOUT(tabs->Lamp(i).isNull(), 10000);
  }
  // The reference scan's lamp lights the tab while it runs, in its colour.
  kv::ui::FilePane* second = tabs->Window(1);
  // The pane's lamp follows the second field of this message: 1 makes the tab's lamp non-null and
  // 0 clears it again.
  second->Send(kv::Message{0x5E0D, 1, 0}, kv::Route::kWindow);
  QVERIFY(!tabs->Lamp(1).isNull());
  // The pane's own lamp colour is the current theme's colour for that slot, and the tab icon is
  // drawn from it.
  QCOMPARE(*second->Lamp(), kv::CurrentColorTheme().Color(kv::kLampReferSlot));
  const QImage lamp = tabs->Lamp(1).pixmap(12, 12).toImage();
  // The 12 by 12 icon is sampled at its centre pixel (6, 6), so the check looks at painted colour
  // and not at a transparent edge. Blue must exceed red there.
  QCOMPARE(lamp.pixelColor(6, 6).blue() > lamp.pixelColor(6, 6).red(), true);
  second->Send(kv::Message{0x5E0D, 0, 0}, kv::Route::kWindow);
  QVERIFY(tabs->Lamp(1).isNull());

  // Commands by number reach the active file's listing; its bookmark
  // toggle marks the cursor's address.
  QVERIFY(tabs->ActivateTab(2));
  // The count is taken before the toggle, so the check is relative and holds whatever marks the
  // document already had after its parse.
  const std::int32_t marks = tabs->ActiveWindow()->Document()->Bookmarks().Count();
  // The window's Command forwards the number to the active tab's pane, which is tab 2 (document 3)
  // after the activation above.
  QVERIFY(window->Command(kv::kCmdBookmarkToggle));
  QCOMPARE(tabs->ActiveWindow()->Document()->Bookmarks().Count(), marks + 1);

  // Closing the middle tab (index 1, document 2) leaves document 3 at index 1 as the active tab.
  // Only the active pane stays visible; the pane at index 0 is hidden.
  QVERIFY(tabs->ActivateTab(1));
  window->CloseAction()->trigger();
  QCOMPARE(tabs->Count(), 2);
  QCOMPARE(tabs->ActiveIndex(), 1);
  QCOMPARE(tabs->ActiveWindow()->Document()->Id(), 3u);
  QVERIFY(tabs->ActiveWindow()->isVisible());
  QVERIFY(!tabs->Window(0)->isVisible());

  // The last tab closed from its own window's Open button (301 on a file
  // window closes its file): the one to its left becomes active.
  QVERIFY(tabs->ActiveWindow()->Command(kv::kCmdOpen));
  // Document 3 was the last tab, so after it closes its left neighbour, document 1 at index 0,
  // becomes active. Open stays disabled because one tab remains.
  QCOMPARE(tabs->ActiveIndex(), 0);
  QCOMPARE(tabs->ActiveWindow()->Document()->Id(), 1u);
  QVERIFY(!window->OpenAction()->isEnabled());

  // Closing the only tab brings back the start screen and swaps the enabled states of Open and
  // Close. A further CloseActiveTab on zero tabs returns false.
  QVERIFY(tabs->CloseActiveTab());
  QCOMPARE(tabs->Count(), 0);
  QVERIFY(window->StartScreenShown());
  QVERIFY(window->OpenAction()->isEnabled());
  QVERIFY(!window->CloseAction()->isEnabled());
  QVERIFY(!tabs->CloseActiveTab());
  // The closed document is no longer found by its identifier, so closing the tab also ended the
  // document's registration.
  QCOMPARE(kv::FileDocument::FindDocument(1), nullptr);
}

void MainWindowTest::startWithoutArgumentsShowsTheStartScreenAndNoDialog() {
  CApp app;
  QVERIFY(app.InitInstance({}, kv::test::TestPaths()));
  VApp* window = app.MainWindow();
  // Cancel is installed in case a dialog appears. With no arguments none should, and the count of
  // zero checks that.
  DialogAnswerer answerer(window, DialogAnswerer::Cancel);
  QSignalSpy started(window, &VApp::startFinished);
  QVERIFY(started.wait(5000));
  // The extra 100 ms gives any late dialog a chance to come up before its absence is asserted.
  QTest::qWait(100);
  QCOMPARE(answerer.Count(), 0);
  QVERIFY(window->isVisible());
  QVERIFY(window->StartScreenShown());
  QVERIFY(window->Start()->isVisible());
  QVERIFY(!window->Tabber()->isVisible());
  QCOMPARE(window->windowTitle(), QString("Korvane 2506"));
  QCOMPARE(window->minimumSize(), QSize(800, 600));
  QVERIFY(window->OpenAction()->isEnabled());
  QVERIFY(!window->CloseAction()->isEnabled());
  QVERIFY(window->OptionsAction()->isEnabled());
  // The start log: the banner, then the lines of the shipped parsers.
  const QString log = window->Start()->LogPane()->Text();
  // The log starts with an empty line before the banner; the parser lines for the shipped
  // definitions follow it.
  QVERIFY2(log.startsWith("\nKorvane build 2506\n"), qPrintable(log));
  QVERIFY2(log.contains("elf.lua") && log.contains("'ELF' loaded"), qPrintable(log));
  QVERIFY(log.indexOf("Korvane build") < log.indexOf("elf.lua"));

  // Lines written later arrive through the event loop, also from a worker;
  // a leading style character is not shown.
  std::thread worker([&] { app.GetSession()->StartLog().Log(u"\x04worker line"); });
  worker.join();
  QTRY_VERIFY_WITH_TIMEOUT(window->Start()->LogPane()->Text().endsWith("\nworker line"), 2000);

  // The options message: the start log takes its colours from the options.
  auto* logText = window->Start()->LogPane()->findChild<QPlainTextEdit*>();
  QVERIFY(logText != nullptr);
  // The log's default background is white, before the option is changed.
  QCOMPARE(logText->palette().color(QPalette::Base), QColor(255, 255, 255));
  app.GetSession()->Options().UIColors.LogBk.Set(kv::PColor::Rgb(1, 2, 3));
  // ApplyOptions is called after the option change, and the next check shows the pane took the new
  // background 1, 2, 3.
  window->ApplyOptions();
  QCOMPARE(logText->palette().color(QPalette::Base), QColor(1, 2, 3));

  // Tooltips wait a second before they show.
  QCOMPARE(QApplication::style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay), 1000);

  // The program's icon, and Open from the keyboard.
  QVERIFY(!window->windowIcon().isNull());
  QVERIFY(!window->windowIcon().pixmap(32, 32).isNull());
  // The window is activated so that the Ctrl+O key click reaches its shortcut. The one dialog that
  // results is cancelled by the answerer.
  window->activateWindow();
  QTest::keyClick(window, Qt::Key_O, Qt::ControlModifier);
  QTRY_COMPARE_WITH_TIMEOUT(answerer.Count(), 1, 5000);
}

void MainWindowTest::badCommandLinesShowTheUsageBoxAndEndTheStart() {
  // Three command lines that are each rejected: an option alone, nine names and a name followed by
  // an option.
  const std::vector<std::vector<std::string>> lines = {
      {"-x"}, {"a", "b", "c", "d", "e", "f", "g", "h", "i"}, {"file", "-option=1"}};
  for (const auto& arguments : lines) {
    CApp app;
    QStringList shown;
    app.SetUsageBox([&](const QString& text) { shown << text; });
    // For each rejected line, InitInstance fails, the usage box is shown exactly once with the
    // usage text, and no main window is created.
    QVERIFY(!app.InitInstance(arguments, kv::test::TestPaths()));
    QCOMPARE(shown, QStringList{"Usage: Korvane filename"});
    QCOMPARE(app.MainWindow(), nullptr);
  }
  // Eight files are the most the command line takes.
  CApp app;
  bool usage = false;
  app.SetUsageBox([&](const QString&) { usage = true; });
  std::vector<std::string> eight;
  // Eight names that do not exist are still accepted. Each gets its own dialog, which the answerer
  // cancels, so the count is 8.
  for (int i = 0; i < 8; ++i) eight.push_back(dir_.filePath(QString("missing%1").arg(i)).toStdString());
  QVERIFY(app.InitInstance(eight, kv::test::TestPaths()));
  QVERIFY(!usage);
  DialogAnswerer answerer(app.MainWindow(), DialogAnswerer::Cancel);
  QSignalSpy started(app.MainWindow(), &VApp::startFinished);
  QVERIFY(started.wait(10000));
  QCOMPARE(answerer.Count(), 8);
}

void MainWindowTest::cancelledDialogOpensNothing() {
  const QString file = kv::test::MakeDataFile(dir_, "cancel.bin", 512);
  CApp app;
  QVERIFY(app.InitInstance({file.toStdString()}, kv::test::TestPaths()));
  DialogAnswerer answerer(app.MainWindow(), [](kv::ui::DOpenfile& dialog) {
    // Cancel is pressed only after OK has come up, so this checks a Cancel on a dialog that could
    // have opened the file.
    QVERIFY(kv::test::WaitForOk(dialog));
    DialogAnswerer::Cancel(dialog);
  });
  QSignalSpy started(app.MainWindow(), &VApp::startFinished);
  QVERIFY(started.wait(10000));
  QCOMPARE(answerer.Count(), 1);
  QCOMPARE(app.MainWindow()->Tabber()->Count(), 0);
  QVERIFY(app.MainWindow()->StartScreenShown());
  // After the cancel, no tab is open and the session's open record holds no parse record.
  QVERIFY(!app.GetSession()->Open().record);
}

void MainWindowTest::droppingThreeFilesOpensTheDialogOnceForTheFirst() {
  const QStringList files = {kv::test::MakeDataFile(dir_, "drop1.bin", 256),
                             kv::test::MakeDataFile(dir_, "drop2.bin", 256),
                             kv::test::MakeDataFile(dir_, "drop3.bin", 256)};
  CApp app;
  QVERIFY(app.InitInstance({}, kv::test::TestPaths()));
  VApp* window = app.MainWindow();
  QSignalSpy started(window, &VApp::startFinished);
  QVERIFY(started.wait(5000));
  // The answerer is installed only after the start has finished, so the count covers the drop
  // alone.
  DialogAnswerer answerer(window, DialogAnswerer::Cancel);

  kv::ui::StartPane* pane = window->Start()->Pane();
  // The mime data is owned by the test and deleted after both events, because QDragEnterEvent and
  // QDropEvent do not take ownership of it.
  auto* mime = new QMimeData;
  mime->setUrls({QUrl::fromLocalFile(files[0]), QUrl::fromLocalFile(files[1]), QUrl::fromLocalFile(files[2])});
  const QPoint at = pane->rect().center();
  QDragEnterEvent enter(at, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(pane, &enter);
  // The drop is sent only after the enter event was accepted, which is the order Qt delivers them
  // in a real drag.
  QVERIFY(enter.isAccepted());
  QDropEvent drop(at, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(pane, &drop);
  QTRY_COMPARE_WITH_TIMEOUT(answerer.Count(), 1, 5000);
  // The wait of 200 ms gives the second and third dropped names time to raise dialogs. The count
  // stays at 1, and the one dialog is for the first name.
  QTest::qWait(200);
  QCOMPARE(answerer.Count(), 1);
  QCOMPARE(answerer.FileNames(), QStringList{files[0]});
  delete mime;

  // A dropped item that is not a file opens nothing.
  auto* web = new QMimeData;
  // A URL that is not a local file is ignored: no dialog follows.
  web->setUrls({QUrl("https://example.invalid/file.bin")});
  QDropEvent notFile(at, Qt::CopyAction, web, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(pane, &notFile);
  QTest::qWait(200);
  QCOMPARE(answerer.Count(), 1);
  delete web;
}

void MainWindowTest::resizingStopsAt800x600() {
  CApp app;
  QVERIFY(app.InitInstance({}, kv::test::TestPaths()));
  VApp* window = app.MainWindow();
  // The 800 by 600 minimum size clamps the requested 300 by 200 upwards.
  window->resize(300, 200);
  QCOMPARE(window->size(), QSize(800, 600));
}

void MainWindowTest::doubleClickOnTheTabsReopensTheActiveDocumentInItsTab() {
  const QString file = kv::test::MakeDataFile(dir_, "reopen.bin", 2048);
  CApp app;
  QVERIFY(app.InitInstance({file.toStdString()}, kv::test::TestPaths()));
  VApp* window = app.MainWindow();
  int shown = 0;
  // The first dialog comes from the start and is accepted with its defaults. The second comes from
  // the double click and selects 32-bit code before it accepts.
  DialogAnswerer answerer(window, [&shown](kv::ui::DOpenfile& dialog) {
    // The second time (the reopen) the file is read as 32-bit code.
    if (++shown == 2) QTest::mouseClick(dialog.CodeRadio(32), Qt::LeftButton);
    DialogAnswerer::Accept(dialog);
  });
  QSignalSpy started(window, &VApp::startFinished);
  QVERIFY(started.wait(10000));
  FileTabber* tabs = window->Tabber();
  QCOMPARE(tabs->Count(), 1);
  kv::ui::FilePane* pane = tabs->ActiveWindow();
  const std::uint32_t oldId = pane->Document()->Id();
  // The start's dialog kept the default code size of 0, which the reopen changes.
  QCOMPARE(pane->Document()->Record()->CodeSize(), 0);
  QTRY_VERIFY_WITH_TIMEOUT(pane->Document()->IsReady(), 10000);

  auto* bar = tabs->findChild<QTabBar*>("fileTabs");
  QVERIFY(bar != nullptr);
  // Double-clicking tab 0 reopens its file through the dialog in the same tab.
  QTest::mouseDClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(0).center());
  QTRY_COMPARE_WITH_TIMEOUT(answerer.Count(), 2, 5000);
  QCOMPARE(answerer.FileNames().last(), file);
  QCOMPARE(tabs->Count(), 1);
  // The reopen keeps the pane but gives it a new document with a higher identifier. The old
  // identifier no longer finds a document.
  QCOMPARE(tabs->ActiveWindow(), pane);
  QVERIFY(pane->Document()->Id() > oldId);
  QCOMPARE(kv::FileDocument::FindDocument(oldId), nullptr);
  QCOMPARE(pane->Document()->Record()->CodeSize(), 32);
  QTRY_VERIFY_WITH_TIMEOUT(pane->Document()->IsReady(), 10000);
  QTRY_COMPARE_WITH_TIMEOUT(pane->SegmentRows().size(), 1, 5000);
  // The single segment row of the new parse reflects the 32-bit choice.
  QVERIFY(pane->SegmentRows().front().contains("code32"));
}

void MainWindowTest::theWindowComesBackWhereItWasLeft() {
  // Options are written to a file in the temporary directory so the saved window position can be
  // read back.
  const QString options = dir_.filePath("korvane.ini");
  const QRect place(40, 30, 900, 650);
  {
    CApp app;
    QVERIFY(app.InitInstance({}, kv::app::AppPaths{options.toStdString(), std::string(KORVANE_PARSER_DIR)}));
    app.MainWindow()->setGeometry(place);
    // The short wait lets the new geometry settle before close, which stores it.
    QTest::qWait(50);
    app.MainWindow()->close();
    // ExitInstance returns 0 and writes the options file checked below.
    QCOMPARE(app.ExitInstance(), 0);
  }
  QFile written(options);
  QVERIFY(written.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(written.readAll());
  // The stored position holds x, y, width and height in that order: 40, 30, 900, 650.
  QVERIFY2(text.contains("WindowPos=40,30,900,650,0"), qPrintable(text));

  CApp app;
  QVERIFY(app.InitInstance({}, kv::app::AppPaths{options.toStdString(), std::string(KORVANE_PARSER_DIR)}));
  // normalGeometry is compared, so the check is about the restored normal placement of the second
  // instance.
  QCOMPARE(app.MainWindow()->normalGeometry(), place);
}

void MainWindowTest::middleButtonClosesTheTabUnderTheMouse() {
  const QStringList files = {kv::test::MakeDataFile(dir_, "left.bin", 256),
                             kv::test::MakeDataFile(dir_, "right.bin", 256)};
  CApp app;
  QVERIFY(app.InitInstance({files[0].toStdString(), files[1].toStdString()}, kv::test::TestPaths()));
  VApp* window = app.MainWindow();
  DialogAnswerer answerer(window, DialogAnswerer::Accept);
  QSignalSpy started(window, &VApp::startFinished);
  QVERIFY(started.wait(10000));
  FileTabber* tabs = window->Tabber();
  QCOMPARE(tabs->Count(), 2);
  QTRY_VERIFY_WITH_TIMEOUT(tabs->Window(0)->Document()->IsReady() && tabs->Window(1)->Document()->IsReady(), 10000);
  const std::uint32_t right = tabs->Window(1)->Document()->Id();

  auto* bar = tabs->findChild<QTabBar*>("fileTabs");
  // A middle-button release over tab 0 closes that tab ("left.bin"). The remaining "right.bin"
  // moves to index 0 and becomes active with its document unchanged.
  QTest::mouseRelease(bar, Qt::MiddleButton, Qt::NoModifier, bar->tabRect(0).center());
  QCOMPARE(tabs->Count(), 1);
  QCOMPARE(tabs->Title(0), QString("right.bin"));
  QCOMPARE(tabs->ActiveIndex(), 0);
  QCOMPARE(tabs->ActiveWindow()->Document()->Id(), right);
}

QTEST_MAIN(MainWindowTest)
void MainWindowTest::theOpenDialogIsThemedAndReopensWhereItWasLeft() {
  const QString file = kv::test::MakeDataFile(dir_, "placed.bin", 1024);
  CApp app;
  QVERIFY(app.InitInstance({}, kv::test::TestPaths()));
  VApp* window = app.MainWindow();
  QRect left;
  QColor editBase;
  QColor dialogBack;
  QColor text;
  {
    // The first dialog's palette colours are read, and the dialog is moved by (37, 23) before OK
    // so its placement differs from the default.
    DialogAnswerer mover(window, [&](kv::ui::DOpenfile& dialog) {
      editBase = dialog.palette().color(QPalette::Base);
      dialogBack = dialog.palette().color(QPalette::Window);
      text = dialog.palette().color(QPalette::WindowText);
      dialog.move(dialog.pos() + QPoint(37, 23));
      left = dialog.geometry();
      DialogAnswerer::Accept(dialog);
    });
    // OpenFile returns true when the dialog is accepted. The block scope removes this answerer
    // before the next one is installed.
    QVERIFY(window->OpenFile(file, true));
  }
  QCOMPARE(editBase, QColor(255, 255, 255));
  QCOMPARE(dialogBack, QColor(240, 240, 240));
  QCOMPARE(text, QColor(0, 0, 0));
  QRect reopened;
  DialogAnswerer looker(window, [&](kv::ui::DOpenfile& dialog) {
    reopened = dialog.geometry();
    DialogAnswerer::Cancel(dialog);
  });
  // A cancelled dialog makes OpenFile return false. The second dialog appears at the geometry the
  // first was left in.
  QVERIFY(!window->OpenFile(file, true));
  QCOMPARE(reopened, left);
}

// "SaveFileData" is Ask by default: closing a file asks whether to keep its
// markup; Cancel keeps the file open, Save keeps the state for the next
// open, which restores the user's bookmark; Discard removes it.
void MainWindowTest::closingAsksAboutTheSavedStateAndReopeningRestoresIt() {
  const QString file = kv::test::MakeDataFile(dir_, "kept.bin", 8192);
  CApp app;
  QVERIFY(app.InitInstance({}, kv::test::TestPaths()));
  // The option is set to Ask, so each close of a tab calls the question installed below.
  app.GetSession()->Options().SaveData.SaveFileData.SetIndex(static_cast<std::int32_t>(kv::SaveFileData::kAsk));
  VApp* window = app.MainWindow();
  FileTabber* tabs = window->Tabber();
  std::vector<std::optional<kv::StateCloseChoice>> answers;
  int asked = 0;
  tabs->SetStateQuestion([&](const QString& name) -> std::optional<kv::StateCloseChoice> {
    // QCOMPARE returns from the function it sits in, so it is wrapped in a void lambda. The
    // question callback itself must return a choice.
    [&] { QCOMPARE(name, QString("kept.bin")); }();
    // Answers are handed out in call order. at throws if more questions come than answers have
    // been listed.
    return answers.at(static_cast<std::size_t>(asked++));
  });
  DialogAnswerer answerer(window, DialogAnswerer::Accept);
  const auto openReady = [&] {
    QVERIFY(window->OpenFile(file, true));
    QTRY_VERIFY_WITH_TIMEOUT(tabs->ActiveWindow()->Document()->IsReady(), 10000);
    // Besides IsReady, the tab's lamp must be off before the test goes on.
    QTRY_VERIFY_WITH_TIMEOUT(tabs->Lamp(tabs->ActiveIndex()).isNull(), 10000);
  };
  openReady();
  QCOMPARE(tabs->ActiveWindow()->Document()->Bookmarks().Count(), 0);
  QVERIFY(window->Command(kv::kCmdBookmarkToggle));

  // The first answer, nullopt, cancels the close and the tab stays open. kKeep answers the second
  // close and kDiscard the third.
  answers = {std::nullopt, kv::StateCloseChoice::kKeep, kv::StateCloseChoice::kDiscard};
  QVERIFY(!tabs->CloseActiveTab());
  QCOMPARE(tabs->Count(), 1);
  QVERIFY(tabs->CloseActiveTab());
  QCOMPARE(asked, 2);

  openReady();
  // The state kept at the second close is restored on this open, bringing back the bookmark.
  QCOMPARE(tabs->ActiveWindow()->Document()->Bookmarks().Count(), 1);
  QVERIFY(tabs->CloseActiveTab());
  QCOMPARE(asked, 3);
  openReady();
  // The discarded state leaves the file with no bookmark on the next open.
  QCOMPARE(tabs->ActiveWindow()->Document()->Bookmarks().Count(), 0);
  // One more answer is appended for the final close; without it, at would throw on the fourth
  // question.
  answers.push_back(kv::StateCloseChoice::kDiscard);
  QVERIFY(tabs->CloseActiveTab());
}

void MainWindowTest::theRestoreBoxDecidesAndAReopenedTabKeepsItsMarkup() {
  const QString file = kv::test::MakeDataFile(dir_, "reopened.bin", 8192);
  CApp app;
  QVERIFY(app.InitInstance({}, kv::test::TestPaths()));
  // With Always, each close keeps the markup without asking, so the restore box decides what each
  // reopen does.
  app.GetSession()->Options().SaveData.SaveFileData.SetIndex(static_cast<std::int32_t>(kv::SaveFileData::kAlways));
  VApp* window = app.MainWindow();
  FileTabber* tabs = window->Tabber();
  bool restore = true;
  QList<bool> offered;
  DialogAnswerer answerer(window, [&](kv::ui::DOpenfile& dialog) {
    // The restore box's enabled state is recorded on each dialog. It is clicked only when its
    // check differs from restore, so each dialog ends with the wanted choice.
    offered << dialog.RestoreBox()->isEnabled();
    if (dialog.RestoreBox()->isChecked() != restore) dialog.RestoreBox()->click();
    DialogAnswerer::Accept(dialog);
  });
  const auto ready = [&] {
    QTRY_VERIFY_WITH_TIMEOUT(tabs->ActiveWindow()->Document()->IsReady(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(tabs->Lamp(tabs->ActiveIndex()).isNull(), 10000);
  };
  const auto bookmarks = [&] { return tabs->ActiveWindow()->Document()->Bookmarks().Count(); };
  QVERIFY(window->OpenFile(file, true));
  ready();
  QVERIFY(window->Command(kv::kCmdBookmarkToggle));
  QCOMPARE(bookmarks(), 1);

  // Reopening the tab with the same choices lays the markup over the new
  // parse; with the box cleared the file starts afresh.
  QVERIFY(window->Reopen(tabs->ActiveIndex()));
  ready();
  QCOMPARE(bookmarks(), 1);
  restore = false;
  // With restore false, the box is cleared and the reopened file has no bookmarks.
  QVERIFY(window->Reopen(tabs->ActiveIndex()));
  ready();
  QCOMPARE(bookmarks(), 0);
  QVERIFY(tabs->CloseActiveTab());
  // The box is disabled on the first open, before any state was kept, and enabled on both reopens.
  QCOMPARE(offered, QList<bool>({false, true, true}));
}

// A double click on a start log line opens the web address it holds; a line
// can carry a file name, so nothing but an http(s) address may come of it.
void MainWindowTest::startLogOpensOnlyWebAddresses() {
  const struct {
    const char* line;
    const char* url;
  } cases[] = {
      {"\x02see https://example.org/korvane/docs", "https://example.org/korvane/docs"},
      {"http://example.org", "http://example.org"},
      {"no address here", ""},
      {"/home/u/httpfile.lua  (no-savefile)", ""},
      {"httpx://example.org/run", ""},
      {"http:/etc/passwd", ""},
      {"http://", ""},
  };
  // Only a complete http or https address yields a URL; a control character in front of it is
  // skipped. A path that merely contains "http", another scheme, a single slash after the colon
  // and an address with nothing after "//" each give an empty URL.
  for (const auto& c : cases) {
    QCOMPARE(kv::ui::StartLogPane::AddressOfLine(QString::fromUtf8(c.line)).toString(), QString::fromUtf8(c.url));
  }
}

#include "main_window_test.moc"
