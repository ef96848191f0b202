#include "session/reopen_document.h"

#include "document/file_document.h"
#include "session/saved_state.h"
#include "session/session.h"

namespace kv {

std::unique_ptr<FileDocument> ReopenDocument(Session& session, std::unique_ptr<FileDocument>& old) {
  OpenRecord& open = session.Open();
  if (!open.record || old == nullptr) return nullptr;
  // The old document's state is kept and handed to the new one, which lays
  // it over its parse when the user asked for it and the open parameters are
  // the same (other parameters set it aside: the user's work stays on disk).
  if (StateKeeper* keeper = StateKeeper::Of(*old)) keeper->Close(StateCloseChoice::kKeep);
  OpenRequest request;
  request.record = std::move(open.record);
  request.mainParser = open.mainParser;
  request.secondParser = open.secondParser;
  std::unique_ptr<FileDocument> reopened = FileDocument::Reopen(old, request);
  // A refused reopen leaves the confirmed record where it was.
  if (reopened == nullptr) {
    if (request.record) open.record = std::move(request.record);
    return nullptr;
  }
  StateChoice choice;
  choice.restore = open.restoreState;
  AttachSavedState(*reopened, choice);
  return reopened;
}

}  // namespace kv
