// libFuzzer target over the line find's pattern language.
//
// The input's first byte chooses match case (its lowest bit); then come the
// pattern (UTF-8, up to the first line break) and a listing line to match it
// against (UTF-8, the rest). CheckLinePattern checks what holds for any
// pattern and text: a refused pattern never matches, a match lies in the
// text and is found again, the negated pattern answers the opposite, and the
// matched part on its own matches the pattern anchored at both ends.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/utf8.h"
#include "line_pattern_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::size_t end = input.find('\n');
  const std::u16string pattern = kv::Utf8ToUtf16(input.substr(0, end));
  const std::u16string text =
      end == std::string_view::npos ? std::u16string() : kv::Utf8ToUtf16(input.substr(end + 1));
  if (pattern.find(u'\0') != std::u16string::npos) return 0;  // the check's own separator
  std::vector<std::uint8_t> units = {static_cast<std::uint8_t>(data[0] & 1), 0};
  auto put = [&units](char16_t unit) {
    units.push_back(static_cast<std::uint8_t>(unit & 0xFF));
    units.push_back(static_cast<std::uint8_t>(unit >> 8));
  };
  for (char16_t unit : pattern) put(unit);
  put(0);
  for (char16_t unit : text) put(unit);
  const std::string failure = kv::CheckLinePattern(units.data(), units.size());
  if (!failure.empty()) {
    std::fprintf(stderr, "line find check failed: %s\n", failure.c_str());
    std::abort();
  }
  return 0;
}
