/*
 * Gives a message to the document's own handler first, then a find message to its find state if it
 * has one; anything else is left unhandled.
 */
#include "session/file_window_routing.h"

#include "document/document_messages.h"
#include "document/file_document.h"
#include "document/messages.h"
#include "scans/find_state.h"

namespace kv {

bool RouteFileWindowMessage(FileDocument& document, const Message& message) {
  if (HandleDocumentMessage(document, message)) return true;
  if (message.id == kMsgFind) {
    if (FindState* finds = FindState::Of(document)) return finds->OnFindMessage(message);
  }
  return false;
}

}  // namespace kv
