/*
 * Sets an abort request for work the document is running, with a parse taking precedence over a
 * find in either slot; returns true only when a request was made.
 */
#include "session/escape_abort.h"

#include "foundation/abort_flag.h"
#include "scans/find_state.h"
#include "session/activities.h"

namespace kv {

bool EscapeAsksAbort(FileDocument& document) {
  const DocumentActivities running = ActivitiesOf(document);
  if (running.parse) {
    ProcessAbortFlag().RequestAbort(kAbortParsing);
    return true;
  }
  if (running.finds[0] || running.finds[1]) {
    FindState* finds = FindState::Of(document);
    // No find state to cancel through: the key is left to the panes.
    if (finds == nullptr) return false;
    finds->RequestCancel();
    return true;
  }
  return false;
}

}  // namespace kv
