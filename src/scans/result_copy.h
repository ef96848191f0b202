// The copy of a result list as text (the results panes' "Copy to clipboard").
//
// The text form has one line per result, in list order, "%s %s\n": the
// result's address in the document's address text (empty for -1), a space,
// the result's text and a line feed (no carriage return).
//
// CopyResults holds the list lock throughout. It sizes a buffer as the bytes
// in use in the list's text pool + n x (address width + 3) x 2 + 2; when the
// buffer cannot be had it logs "No free memory (%dKb)" (size / 1024, shown in
// the status bar) and stops; when the target refuses the text it logs
// "ClipboardCopy failed for %dKb" (shown too). Both are plain log lines and
// the list is unchanged. An empty list copies nothing.
//
// The target is the interface's clipboard (the GUI puts the text as Unicode
// text); the buffer comes from the target too, so that a front end can
// refuse it.
#pragma once

#include <cstddef>
#include <string_view>

#include "foundation/strings.h"

namespace kv {

class BResultDiza;
class FileDocument;

class ResultCopyTarget {
 public:
  virtual ~ResultCopyTarget() = default;
  // A buffer of units UTF-16 units, or null when there is no memory.
  virtual char16_t* AllocateBuffer(std::size_t units);
  virtual void FreeBuffer(char16_t* buffer);
  // Puts text on the clipboard; false when the clipboard refuses it.
  virtual bool PutText(std::u16string_view text) = 0;
};

// The text form of list with addresses of width characters (list lock taken).
StringW ResultListText(const BResultDiza& list, int addressWidth);

// The buffer size in bytes that a copy of list asks for.
std::size_t ResultCopyBytes(const BResultDiza& list, int addressWidth);

// The copy command; true when the text was put on the target.
bool CopyResults(FileDocument& document, const BResultDiza& list, ResultCopyTarget& target);

}  // namespace kv
