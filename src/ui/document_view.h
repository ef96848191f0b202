// DocumentView: what a pane of a file window does with its document. The
// file window attaches the document to every pane (null when it goes) and
// hands each pane the messages it handles itself, on the interface thread,
// after the session's routing has run. A pane takes the document's locks
// itself while it reads; it never keeps pointers into the markup across
// messages.
#pragma once

#include "document/message_sink.h"

namespace kv {
class FileDocument;
}

namespace kv::ui {

class DocumentView {
 public:
  virtual ~DocumentView() = default;
  virtual void AttachDocument(FileDocument* document) = 0;
  virtual void OnMessage(const Message& message) = 0;
};

}  // namespace kv::ui
