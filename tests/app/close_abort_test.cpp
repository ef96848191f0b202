// Closing while a document's parse runs: the main window asks "all
// operations", a tab asks "parsing", both as the message box "Ask confirm
// abort"; No keeps everything, Yes closes. The parser is a script that keeps
// parsing until the test lets it go.
#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "app_test_support.h"
#include "document/file_document.h"
#include "foundation/abort_flag.h"
#include "session/activities.h"
#include "ui/abort_question.h"
#include "ui/file_pane.h"
#include "ui/file_tabber.h"
#include "ui/parsing_popup.h"
#include "ui/v_app.h"

using kv::test::DialogAnswerer;
using kv::ui::VApp;

namespace {

// Parses until the file named release exists (at most 60 seconds).
const char kSlowParser[] = R"(
function ApiVersionUsed() return 2506 end
function KvnTitle() return "Slow" end
function IKnowThisFile(path) return 0, 0, 1, 0x1000 end
function ParseFile(id, path, base, codesize)
  local start = os.time()
  while os.time() - start < 60 do
    local release = io.open(path .. ".release", "rb")
    if release then release:close() return 0 end
  end
  return 0
end
)";

}  // namespace

class CloseAbortTest : public QObject {
  Q_OBJECT

 private slots:
  void questionsWhileTheParseRuns();

 private:
  // Answers the next abort question with button once it shows; returns its
  // text (empty when none showed within the time).
  QString AnswerQuestion(VApp* window, QMessageBox::StandardButton button, const std::function<void()>& trigger);
};

QString CloseAbortTest::AnswerQuestion(VApp* window, QMessageBox::StandardButton button,
                                       const std::function<void()>& trigger) {
  QString text;
  QTimer timer;
  timer.setInterval(10);
  connect(&timer, &QTimer::timeout, this, [&] {
    QMessageBox* box = window->AbortQuestion()->OpenBox();
    if (box == nullptr || !box->isVisible()) return;
    timer.stop();
    text = box->windowTitle() + "|" + box->text();
    box->button(button)->click();
  });
  timer.start();
  trigger();
  return text;
}

void CloseAbortTest::questionsWhileTheParseRuns() {
  QTemporaryDir parsers;
  {
    QFile script(parsers.filePath("slow.lua"));
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write(kSlowParser);
  }
  QTemporaryDir files;
  const QString file = kv::test::MakeDataFile(files, "slow.bin", 1024);

  kv::app::CApp app;
  QVERIFY(app.InitInstance({file.toStdString()}, kv::app::AppPaths{std::string(), parsers.path().toStdString()}));
  VApp* window = app.MainWindow();
  DialogAnswerer answerer(window, [](kv::ui::DOpenfile& dialog) {
    QCOMPARE(dialog.MainParserBox()->currentText(), QString("Slow"));
    DialogAnswerer::Accept(dialog);
  });
  QSignalSpy started(window, &VApp::startFinished);
  QVERIFY(started.wait(10000));
  QCOMPARE(window->Tabber()->Count(), 1);
  kv::FileDocument* document = window->Tabber()->Window(0)->Document();
  QVERIFY(kv::ActivitiesOf(*document).parse);

  // The file window shows the parsing popup; its button asks about the parse.
  kv::ui::ParsingPopup* popup = window->Tabber()->Window(0)->Popup();
  QVERIFY(popup != nullptr);
  QVERIFY(popup->isVisible());
  QVERIFY(popup->Text().startsWith(QString("'%1' is parsing...").arg(file)));
  window->resize(1000, 700);
  QTest::qWait(50);
  QVERIFY(window->grab().save(QString(KORVANE_PICTURE_DIR) + "/parsing_popup.png"));
  QCOMPARE(AnswerQuestion(window, QMessageBox::No, [&] { popup->CancelButton()->click(); }),
           QString("Ask confirm abort|Do You want cancel parsing ?"));
  QVERIFY(!kv::ProcessAbortFlag().IsSet());
  QVERIFY(popup->isVisible());

  // No keeps the window and the tab.
  QCOMPARE(AnswerQuestion(window, QMessageBox::No, [&] { window->close(); }),
           QString("Ask confirm abort|Do You want cancel all operations ?"));
  QVERIFY(window->isVisible());
  QCOMPARE(window->Tabber()->Count(), 1);
  QVERIFY(!kv::ProcessAbortFlag().IsSet());

  QCOMPARE(AnswerQuestion(window, QMessageBox::No, [&] { window->CloseAction()->trigger(); }),
           QString("Ask confirm abort|Do You want cancel parsing ?"));
  QCOMPARE(window->Tabber()->Count(), 1);
  QVERIFY(window->CloseAction()->isEnabled());

  // Yes stops the finds and closes every tab, then the window.
  QCOMPARE(AnswerQuestion(window, QMessageBox::Yes, [&] { window->close(); }),
           QString("Ask confirm abort|Do You want cancel all operations ?"));
  QCOMPARE(window->Tabber()->Count(), 0);
  QVERIFY(!window->isVisible());
  QCOMPARE(kv::FileDocument::FindDocument(1), nullptr);

  QFile release(file + ".release");
  QVERIFY(release.open(QIODevice::WriteOnly));
  release.close();
  kv::ProcessAbortFlag().ClearAbort();
}

QTEST_MAIN(CloseAbortTest)
#include "close_abort_test.moc"
