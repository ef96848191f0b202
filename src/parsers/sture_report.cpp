// StureReport: appends the entries to the caller's text.
#include "parsers/sture_report.h"

namespace kv {

void StureReport::AddError(std::int32_t line, std::u16string_view lineText, std::size_t column,
                           std::size_t length) {
  const StringW prefix = StringW::Printf(u"Line %d:", line);
  text_ += prefix;
  text_ += lineText;
  text_ += u"\r\n";
  if (length == 0) return;
  text_.append(prefix.size() + column, u' ');
  text_.append(length, u'^');
  text_ += u"\r\n";
}

void StureReport::AddAborted(std::int32_t line) { text_ += StringW::Printf(u"Line %d:(aborted)\r\n", line); }

}  // namespace kv
