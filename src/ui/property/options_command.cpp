/*
 * Runs the options command over the active document's live options, or the session's when no
 * document is active. The dialog edits clones from OptionsEdit. Only Apply or save-as-defaults
 * commits them through Finish, and only after that is every file pane sent its document's options
 * and repainted.
 */
#include "ui/property/options_command.h"

#include <QMessageBox>
#include <string>

#include "config/options_edit.h"
#include "document/file_document.h"
#include "document/messages.h"
#include "platform/lock.h"
#include "session/session.h"
#include "ui/file_pane.h"
#include "ui/file_tabber.h"
#include "ui/property/d_property.h"

namespace kv::ui {
namespace {

// Sends an options message carrying the code and a pointer to the options object, delivered to the
// window first.
void SendOptions(FilePane& window, std::uint64_t code, Options& options) {
  window.Send(Message{kMsgOptions, code, PointerParam(&options)}, Route::kWindowFirst);
}

}  // namespace

bool RunOptionsCommand(QWidget* owner, Session& session, FileTabber& tabber,
                       const std::function<void()>& applyToMainWindow) {
  FilePane* active = tabber.ActiveWindow();
  FileDocument* document = active != nullptr ? active->Document() : nullptr;
  // A reference to the live object, not a copy.
  Options& edited = document != nullptr ? document->GetOptions() : session.Options();
  // Only the edited document's panes store their layout: those of other
  // documents belong to other options.
  if (document != nullptr) SendOptions(*active, 2, edited);

  OptionsEdit edit(edited);
  DProperty dialog(edit.Clones(), owner);
  const auto result = static_cast<OptionsDialogResult>(dialog.exec());
  // Cancel or a closed window commits nothing, yet still counts as the command having run.
  if (result != OptionsDialogResult::kApply && result != OptionsDialogResult::kSaveDefaults) return true;
  if (document != nullptr) {
    // The document's options change only while its markup lock is held.
    LockGuard guard(document->MarkupLock());
    edit.Finish(result, session.Options());
  } else {
    edit.Finish(result, session.Options());
  }
  if (result == OptionsDialogResult::kSaveDefaults) {
    std::string error;
    // A failed save only warns; the committed options stay in effect.
    if (!session.SaveOptions(&error)) {
      QMessageBox::warning(owner, "Options",
                           QString("The options could not be saved: %1").arg(QString::fromStdString(error)));
    }
  }

  if (applyToMainWindow) applyToMainWindow();
  // Each pane gets its own document's options; panes with no document are skipped.
  for (int i = 0; i < tabber.Count(); ++i) {
    FilePane* window = tabber.Window(i);
    FileDocument* shown = window->Document();
    if (shown == nullptr) continue;
    SendOptions(*window, 1, shown->GetOptions());
    window->Repaint();
    window->update();
  }
  return true;
}

}  // namespace kv::ui
