#include "session/reopen_document.h"

#include "document/file_document.h"
#include "session/session.h"

namespace kv {

std::unique_ptr<FileDocument> ReopenDocument(Session& session, std::unique_ptr<FileDocument>& old) {
  OpenRecord& open = session.Open();
  if (!open.record || old == nullptr) return nullptr;
  OpenRequest request;
  request.record = std::move(open.record);
  request.mainParser = open.mainParser;
  request.secondParser = open.secondParser;
  std::unique_ptr<FileDocument> reopened = FileDocument::Reopen(old, request);
  // A refused reopen leaves the confirmed record where it was.
  if (reopened == nullptr && request.record) open.record = std::move(request.record);
  return reopened;
}

}  // namespace kv
