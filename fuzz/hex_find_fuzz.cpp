// libFuzzer target over the hex find's pattern language and byte matcher.
//
// The input is a pattern as typed (UTF-8, up to the first line break) and the
// bytes to search (the rest). CheckHexPattern compiles the pattern, compiles
// its text form back, and compares every search loop of the byte matcher, in
// both directions, with a plain scan of the bytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/utf8.h"
#include "hex_pattern_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t end = input.find('\n');
  const std::u16string pattern = kv::Utf8ToUtf16(input.substr(0, end));
  if (pattern.find(u'\0') != std::u16string::npos) return 0;  // the check's own separator
  std::vector<std::uint8_t> units;
  for (char16_t unit : pattern) {
    units.push_back(static_cast<std::uint8_t>(unit & 0xFF));
    units.push_back(static_cast<std::uint8_t>(unit >> 8));
  }
  units.push_back(0);
  units.push_back(0);
  if (end != std::string_view::npos) units.insert(units.end(), data + end + 1, data + size);
  const std::string failure = kv::CheckHexPattern(units.data(), units.size());
  if (!failure.empty()) {
    std::fprintf(stderr, "hex find check failed: %s\n", failure.c_str());
    std::abort();
  }
  return 0;
}
