// ReopenDocument: the Reopen command of a file tab, beside the session's
// OpenDocument.
//
// After the open-file dialog was confirmed for a document's file, the
// document is closed and a new one is made for the same window with the old
// document's options, in its place among the open documents, over the open
// record's confirmed parse record (which it takes) and parsers. The old
// document's saved state is kept whatever SaveFileData says, and the new
// document gets its keeper as an opened one does, restoring when the dialog
// said so. Interface thread.
#pragma once

#include <memory>

namespace kv {

class FileDocument;
class Session;

// The new document, or null when no record is confirmed or the old document
// could not be closed (old is then kept). On success old is released.
std::unique_ptr<FileDocument> ReopenDocument(Session& session, std::unique_ptr<FileDocument>& old);

}  // namespace kv
