// RouteFileWindowMessage: a file window's handling of the messages that
// decide about its document, the same for the Qt file window and the
// headless one of korvane-cli and the tests.
//
// The document's own part (parser done, parse run finished) comes first
// (HandleDocumentMessage); then a find message goes to the document's find
// state, which writes the report line once a slot's find has stopped.
// Interface thread only, outside every document lock.
#pragma once

#include "document/message_sink.h"

namespace kv {

class FileDocument;

// True when the message concerned the document and was handled.
bool RouteFileWindowMessage(FileDocument& document, const Message& message);

}  // namespace kv
