/*
 * Passes the two document messages on to document only when lParam names this document's runner or
 * this document itself. Any other message returns false and is left to the window.
 */
#include "document/document_messages.h"

#include "document/file_document.h"
#include "document/messages.h"

namespace kv {

bool HandleDocumentMessage(FileDocument& document, const Message& message) {
  if (message.id == kMsgParserDone && ParamPointer<ParseRunner>(message.lParam) == document.Runner()) {
    document.CompleteParserRun(static_cast<std::int32_t>(message.wParam));
    return true;
  }
  if (message.id == kMsgParseRun && message.wParam == 0 && ParamPointer<FileDocument>(message.lParam) == &document) {
    document.FinishParse();
    return true;
  }
  return false;
}

}  // namespace kv
