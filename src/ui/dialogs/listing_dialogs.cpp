/*
 * Each function runs one dialog modally and applies its answer to the document only when the user
 * presses OK. RunNameDialog, RunCommentDialog and RunBookmarkDialog return false at once for
 * kNoAddress, without showing anything.
 */
#include "ui/dialogs/listing_dialogs.h"

#include "document/file_document.h"
#include "session/dialog_rules.h"
#include "ui/dialogs/bookmark_dialog.h"
#include "ui/dialogs/comment_dialog.h"
#include "ui/dialogs/goto_dialog.h"
#include "ui/dialogs/name_dialog.h"
#include "ui/qt_text.h"

namespace kv::ui {

bool RunGoToDialog(QWidget* parent, FileDocument& document) {
  DGoto dialog(document, parent);
  if (dialog.exec() != QDialog::Accepted) return false;
  // The target is read only after acceptance.
  document.GoToAddress(dialog.Target());
  return true;
}

bool RunNameDialog(QWidget* parent, FileDocument& document, Address address, const DIZA_POS& line) {
  if (address == kNoAddress) return false;
  // DName stores the name itself in its accept, so nothing is left to do here after exec.
  DName dialog(document, OpenNameDialog(document, address, line), parent);
  return dialog.exec() == QDialog::Accepted;
}

bool RunCommentDialog(QWidget* parent, FileDocument& document, bool online, Address address) {
  if (address == kNoAddress) return false;
  // The title and starting text come from the core for the comment kind chosen by online. The
  // edited text goes back through AcceptCommentDialog under the same kind.
  DComment dialog(ToQString(CommentTitle(document, address)), ToQString(CommentForEdit(document, online, address)),
                  parent);
  if (dialog.exec() != QDialog::Accepted) return false;
  AcceptCommentDialog(document, online, address, ToStringW(dialog.Text()));
  return true;
}

bool RunBookmarkDialog(QWidget* parent, FileDocument& document, Address address) {
  if (address == kNoAddress) return false;
  // The current note and kind seed the dialog; the edited ones go to AcceptBookmarkDialog.
  const BookmarkEntry entry = BookmarkForDialog(document, address);
  DBookmark dialog(ToQString(entry.note), entry.kind, parent);
  if (dialog.exec() != QDialog::Accepted) return false;
  AcceptBookmarkDialog(document, address, ToStringW(dialog.Note()), dialog.Kind());
  return true;
}

}  // namespace kv::ui
