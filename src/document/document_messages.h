// HandleDocumentMessage: the part of a file window's message handling that
// decides about its document, shared by every kind of window.
//
// The parser-done message runs the document's CompleteParserRun and the
// parse-run message with 0 its FinishParse (which starts the scans). A message
// that names another runner or document (one replaced or closed meanwhile) is
// stale and ignored. Interface thread only, outside every document lock.
#pragma once

#include "document/message_sink.h"

namespace kv {

class FileDocument;

// True when the message was one of the two and concerned document.
bool HandleDocumentMessage(FileDocument& document, const Message& message);

}  // namespace kv
