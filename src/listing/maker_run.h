// The makers at the document's run address, for the plug-in functions and
// the structure steps.
//
// Each operation holds the markup lock, first checks that the run address
// lies in a segment ("Address %s not found", a plain line), then runs its
// maker without the success line; on success the run address moves to the
// maker's end, the first address after the region it made.
#pragma once

#include <cstdint>

namespace kv {

class FileDocument;

// Code at the run address: count -1 makes what the code maker makes without
// a size (one instruction with the default settings).
bool MakeCodeAtRun(FileDocument& document, std::int64_t count = -1);
// A dump of size bytes at the run address; a dump long enough for its own
// collapse gets it closed when collapsed is true.
bool MakeDumpAtRun(FileDocument& document, std::int64_t size, bool collapsed);
// count 16-bit words at the run address in the document's run format; a
// count of 0 or less fails without a line.
bool MakeWordsAtRun(FileDocument& document, std::int64_t count);

}  // namespace kv
