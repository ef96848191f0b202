// StureReport: the error report of a structure definitions text.
//
// One entry per error: "Line %d:" with the 1-based line number, directly
// followed by the text of that line up to its line end, then "\r\n"; then,
// when the token at which the error was found has a length, a caret line
// "%*s%s\r\n": spaces up to the width of the "Line %d:" prefix plus the
// token's column, then one '^' per code unit of the token. An abort adds an
// entry "Line %d:(aborted)\r\n" without a caret line. The report does not
// name the kind of error.
#pragma once

#include <cstdint>
#include <string_view>

#include "foundation/strings.h"

namespace kv {

class StureReport {
 public:
  explicit StureReport(StringW& text) : text_(text) {}

  // An entry for line with lineText; carets over [column, column + length)
  // when length is not 0.
  void AddError(std::int32_t line, std::u16string_view lineText, std::size_t column, std::size_t length);
  void AddAborted(std::int32_t line);

 private:
  StringW& text_;
};

}  // namespace kv
