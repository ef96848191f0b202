// The activities of documents, as closing asks about them: the parse run,
// the reference scan (with its rescan thread), the string scan and the two find
// slots of one document, and whether anything runs in any open document.
//
// A snapshot: an activity may end right after it was read, never start
// (activities start only on the interface thread, which asks). Closing a tab
// asks the abort question "parsing" while the parse runs; closing the main
// window asks "all operations" when any activity of any document runs.
// Interface thread.
#pragma once

#include "foundation/strings.h"

namespace kv {

class DocumentList;
class FileDocument;

struct DocumentActivities {
  bool parse = false;
  bool references = false;
  bool strings = false;
  bool finds[2] = {false, false};

  bool Any() const { return parse || references || strings || finds[0] || finds[1]; }
};

DocumentActivities ActivitiesOf(const FileDocument& document);
// True when any document of list has a running activity (under the list's
// lock).
bool AnyActivityRunning(const DocumentList& list);

// The names the abort question uses.
inline constexpr char16_t kAbortParsing[] = u"parsing";
inline constexpr char16_t kAbortAllOperations[] = u"all operations";

}  // namespace kv
