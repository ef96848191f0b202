// DocumentReaper: destroys closed documents whose activities have not ended.
//
// Deleting a document must not make the interface thread wait for a parser
// that never looks at the closing flag, or for a scan finishing its unit. The
// document hands the rest of its destruction to ReleaseLater, which runs it on
// a thread of its own; the destruction joins the document's activities there
// and frees it. Threads that have finished are joined when the next one
// starts, by WaitForAll, and at the latest when the process ends (the reaper
// is a function-local static, so its destructor joins what is left).
//
// Every function is thread-safe; a destruction never calls into the reaper.
#pragma once

#include <functional>

namespace kv {

// Runs destroy on a reaper thread.
void ReleaseLater(std::function<void()> destroy);
// Waits until every destruction handed to ReleaseLater has ended.
void WaitForReleased();

}  // namespace kv
