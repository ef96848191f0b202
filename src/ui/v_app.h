// VApp: the program's main window.
//
// It shows either the start screen (no tab active) or the file tabs, holds
// the main menu (99: "&File" with "&Open..." 301 and "&Close" 302, and
// "&Options" 310) whose enable states follow the main window's rules on every
// change of the active tab, and answers the start message by opening each
// file of the command line through the open-file dialog. Open (301) shows
// the dialog with the session's open record and, on OK, makes a file window
// with the session's document and adds its tab; a double click on the tabs
// reopens the active tab's document after the dialog. Closing the window asks the
// abort question "all operations" while any document's activity runs (No
// keeps everything); after Yes the find slots of every document are told to
// stop; then the active tab is closed until none is left or one refuses, and
// the window stays open while a tab is left. A file window that closes
// writes its layout into the application's options (options message, code
// 2), which the next file window takes and the options file keeps; when the
// program ends that is the layout of the tab that was shown. It cannot be
// made smaller than 800 x 600. Interface thread.
#pragma once

#include <QMainWindow>
#include <QRect>
#include <QStringList>
#include <memory>
#include <vector>

#include "config/property.h"

class QAction;

namespace kv {
class Session;
}

namespace kv::ui {

class DOpenfile;
class FilePane;
class FileTabber;
class MessageBoxAbortQuestion;
class StartScreen;

inline constexpr int kMainMenuId = 99;
inline constexpr int kMinimumWidth = 800;
inline constexpr int kMinimumHeight = 600;

class VApp final : public QMainWindow, public BMainWindowPlacement {
  Q_OBJECT

 public:
  explicit VApp(Session& session, QWidget* parent = nullptr);
  ~VApp() override;

  // The files the start message opens, in order.
  void SetStartFiles(const QStringList& files) { startFiles_ = files; }
  // Posts the start message (the event loop delivers it).
  void PostStart();

  // Command 301: the open-file dialog with the open record; true when a
  // document was opened. activate: its tab becomes the active one.
  bool Open(bool activate = false);
  // Drops and the command line: the name goes into the open record first.
  bool OpenFile(const QString& path, bool activate);
  // A double click on the tabs: the open-file dialog for the document of tab
  // index; OK reopens it in the same tab.
  bool Reopen(int index);
  // The options message (code 1, the application's options): every pane
  // takes fonts and colours from the options again.
  void ApplyOptions();
  // A command by number: the main window's own (Open, Close; Options does
  // nothing yet), else the active file window's. False when nobody ran it.
  bool Command(std::uint32_t id);

  FileTabber* Tabber() const { return tabber_; }
  StartScreen* Start() const { return start_; }
  QAction* OpenAction() const { return open_; }
  QAction* CloseAction() const { return close_; }
  QAction* OptionsAction() const { return options_; }
  bool StartScreenShown() const;
  // The dialog while Open shows it, else null (for the tests).
  DOpenfile* OpenDialog() const { return dialog_; }
  MessageBoxAbortQuestion* AbortQuestion() const { return abortQuestion_.get(); }

  // BMainWindowPlacement: the options store where the window was left.
  bool IsMaximized() const override { return isMaximized(); }
  void Rectangle(std::int32_t& x, std::int32_t& y, std::int32_t& width, std::int32_t& height) const override;

 signals:
  // The start message's files have all been offered.
  void startFinished();

 protected:
  bool event(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void ShowTabs();
  void ShowStartScreen();
  void UpdateMenu();
  void OnStart();
  bool RunOpenDialog();
  // The options message, code 2: window writes its layout into the
  // application's options.
  void KeepLayout(FilePane& window);

  Session& session_;
  StartScreen* start_;
  FileTabber* tabber_;
  QAction* open_;
  QAction* close_;
  QAction* options_;
  QStringList startFiles_;
  DOpenfile* dialog_ = nullptr;
  QRect openDialogPlace_;  // where the open-file dialog was left
  std::unique_ptr<MessageBoxAbortQuestion> abortQuestion_;
  bool exiting_ = false;  // closeEvent closes every tab
};

}  // namespace kv::ui
