// Data elements of any of the four sizes at the document's run address, for
// KvnFileMakeData and the structure fields of every numeric kind.
//
// The same steps as the word maker at the run address (listing/maker_run.h):
// under the markup lock, the run address must lie in a segment ("Address %s
// not found", a plain line), the data maker of the element size runs over
// count elements in the document's run format without its success line, and
// on success the run address moves to the maker's end. Words go through
// MakeWordsAtRun itself, so a word is made exactly as KvnFileMakeWords makes it.
#pragma once

#include <cstdint>

namespace kv {

class FileDocument;

// True for the element sizes the data makers know: 1, 2, 4 and 8.
constexpr bool IsDataElementSize(std::int64_t size) { return size == 1 || size == 2 || size == 4 || size == 8; }

// count elements of elementSize bytes at the run address. An element size
// the makers do not know, a count of 0 or less, or a byte count that does not
// fit fails without a line.
bool MakeDataAtRun(FileDocument& document, std::int64_t elementSize, std::int64_t count);

}  // namespace kv
