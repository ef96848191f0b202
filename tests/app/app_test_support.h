// What the Qt tests of korvane share: the session's paths of the build (no
// options file, the shipped parsers), data files in a temporary folder, and a
// DialogAnswerer that plays the user in front of the modal open-file dialogs
// that the main window shows.
#pragma once

#include <QApplication>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>

#include "app/c_app.h"
#include "ui/open_file_dialog.h"

namespace kv::ui {
class VApp;
}  // namespace kv::ui

namespace kv::test {

app::AppPaths TestPaths();

// A file of size bytes of a simple pattern in dir; returns its path.
QString MakeDataFile(const QTemporaryDir& dir, const QString& name, int size);

// Waits (running the event loop) until the dialog's OK is enabled.
bool WaitForOk(ui::DOpenfile& dialog, int timeoutMs = 5000);

// Each time the main window shows an open-file dialog, runs the answer on it
// once (the answer must close the dialog) and counts it.
class DialogAnswerer final : public QObject {
  Q_OBJECT

 public:
  using Answer = std::function<void(ui::DOpenfile& dialog)>;
  DialogAnswerer(ui::VApp* window, Answer answer);

  int Count() const { return count_; }
  // The file names the dialogs showed, in order.
  const QStringList& FileNames() const { return fileNames_; }

  static void Accept(ui::DOpenfile& dialog);
  static void Cancel(ui::DOpenfile& dialog);

 private:
  void Poll();

  ui::VApp* window_;
  Answer answer_;
  QTimer timer_;
  QPointer<ui::DOpenfile> handled_;  // null again once that dialog is destroyed
  int count_ = 0;
  QStringList fileNames_;
};

// Plays the user in front of the next modal dialog of type D: runs answer on
// it, once (the answer must close it).
template <typename D>
class Answer {
 public:
  explicit Answer(std::function<void(D&)> answer) : answer_(std::move(answer)) {
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      auto* dialog = qobject_cast<D*>(QApplication::activeModalWidget());
      if (dialog == nullptr || dialog == handled_) return;
      handled_ = dialog;
      ++count_;
      timer_.stop();
      answer_(*dialog);
      // A failed check inside the answer returns early: close the dialog
      // so that the failure is reported instead of a hang.
      if (handled_ != nullptr && handled_->isVisible()) handled_->reject();
    });
    timer_.start();
  }
  int Count() const { return count_; }

 private:
  std::function<void(D&)> answer_;
  QTimer timer_;
  QPointer<D> handled_;
  int count_ = 0;
};

}  // namespace kv::test
