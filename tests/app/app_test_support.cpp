#include "app_test_support.h"

#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QTest>

#include "ui/open_file_dialog.h"
#include "ui/v_app.h"

namespace kv::test {

// The tests close files without anyone to answer the question about their
// saved states, so their options say Never (a fresh file for each start:
// what one test's exit writes back is not the next one's start).
app::AppPaths TestPaths() {
  static QTemporaryDir folder;
  const QString path = folder.filePath("korvane.ini");
  QFile options(path);
  // Saved states go to this process's own folder: a state one test leaves
  // behind must not be laid over another test's file.
  const QByteArray savers = folder.filePath("Savers").toUtf8();
  if (options.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    options.write("[SaveData]\nSaveFileData=Never\nSaverDir=" + savers + "\n");
  }
  return app::AppPaths{path.toStdString(), std::string(KORVANE_PARSER_DIR)};
}

QString MakeDataFile(const QTemporaryDir& dir, const QString& name, int size) {
  const QString path = dir.filePath(name);
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return QString();
  QByteArray bytes(size, '\0');
  for (int i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + name.size()) & 0xFF);
  file.write(bytes);
  return path;
}

bool WaitForOk(ui::DOpenfile& dialog, int timeoutMs) {
  return QTest::qWaitFor([&] { return dialog.OkButton()->isEnabled(); }, timeoutMs);
}

DialogAnswerer::DialogAnswerer(ui::VApp* window, Answer answer) : window_(window), answer_(std::move(answer)) {
  timer_.setInterval(5);
  connect(&timer_, &QTimer::timeout, this, &DialogAnswerer::Poll);
  timer_.start();
}

void DialogAnswerer::Poll() {
  ui::DOpenfile* dialog = window_->OpenDialog();
  if (dialog == nullptr || dialog == handled_ || !dialog->isVisible()) return;
  handled_ = dialog;
  ++count_;
  fileNames_ << dialog->FileBox()->currentText();
  answer_(*dialog);
}

void DialogAnswerer::Accept(ui::DOpenfile& dialog) {
  if (WaitForOk(dialog)) QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
}

void DialogAnswerer::Cancel(ui::DOpenfile& dialog) { QTest::mouseClick(dialog.CancelButton(), Qt::LeftButton); }

}  // namespace kv::test
