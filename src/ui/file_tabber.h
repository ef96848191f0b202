// FileTabber: the file tabs of the main window, one file window per open
// document.
//
// The tabs are kept in display order beside the open documents of the
// process (OpenDocuments(), whose lock guards every change of the sequence,
// as the exported functions search it from parser threads). Only the active
// tab's window is shown. RemoveTab activates the tab that the main window's
// rules name (session/main_window_rules.h); CloseTab asks the abort question
// "parsing" while the document's parse runs (a No keeps the tab), closes the
// document and destroys its window. A middle-button release closes the tab
// under the mouse; a double click asks for the Reopen of the active tab, or
// without one for the Open command. Interface thread.
#pragma once

#include <QIcon>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "state/state_keeper.h"

class QStackedWidget;
class QTabBar;

namespace kv::ui {

class FilePane;

class FileTabber final : public QWidget {
  Q_OBJECT

 public:
  explicit FileTabber(QWidget* parent = nullptr);

  // Appends window with title (takes it); activates it when no tab is active
  // and activate is set. Returns its index.
  int AddTab(FilePane* window, const QString& title, bool activate);
  // False for an index outside the tabs or a disabled tab.
  bool ActivateTab(int index);
  void RemoveTab(int index);
  bool CloseTab(int index);
  // False when there is no active tab or it could not be closed.
  bool CloseActiveTab();
  // The question at close about the file's saved state ("SaveFileData" Ask):
  // keep or discard it, or nothing to keep the file open. The default is a
  // message box; the tests answer it themselves.
  using StateQuestion = std::function<std::optional<StateCloseChoice>(const QString& fileName)>;
  void SetStateQuestion(StateQuestion question) { stateQuestion_ = std::move(question); }
  void SetTabEnabled(int index, bool enabled);
  void SetTitle(int index, const QString& title);

  int Count() const { return static_cast<int>(tabs_.size()); }
  int ActiveIndex() const { return active_; }
  FilePane* Window(int index) const;
  FilePane* ActiveWindow() const { return Window(active_); }
  QString Title(int index) const;
  // The lamp tab index shows (none: no icon); for the tests.
  QIcon Lamp(int index) const;

 signals:
  // The active tab changed (-1: none is active any more).
  void activeTabChanged(int index);
  void openRequested();
  // A double click on the tabs while tab index is active.
  void reopenRequested(int index);
  // CloseTab is about to close window's document (nothing can stop it now).
  void closing(FilePane* window);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ShowLamp(FilePane* window);

  QTabBar* bar_;
  QStackedWidget* stack_;
  std::vector<FilePane*> tabs_;
  StateQuestion stateQuestion_;
  int active_ = -1;
};

}  // namespace kv::ui
