// Command 310, "&Options": the options dialog over the active document's
// options, or the application's when no document is active.
//
// Before the dialog, the file window of the edited document is told to store
// its layout into those options (options message, code 2). After Apply or
// save-as-defaults (which also writes the options file) every receiver takes
// its options again (code 1): the main window through applyToMainWindow, each
// file window with its own document's options, which for the edited document
// are the edited ones. A document's options change under its markup lock.
// Interface thread.
#pragma once

#include <functional>

class QWidget;

namespace kv {
class Session;
}

namespace kv::ui {

class FileTabber;

// True: the command ran (whatever the user chose).
bool RunOptionsCommand(QWidget* owner, Session& session, FileTabber& tabber,
                       const std::function<void()>& applyToMainWindow);

}  // namespace kv::ui
