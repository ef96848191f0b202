// Lossless file-name conversion: invalid UTF-8 bytes as lone surrogates.
#include "foundation/path_text.h"

#include "foundation/utf8.h"

namespace kv {

std::u16string PathToText(std::string_view path) {
  std::u16string text;
  text.reserve(path.size());
  std::size_t i = 0;
  while (i < path.size()) {
    char32_t cp = 0;
    const int n = Utf8NextCodePoint(path.data() + i, path.size() - i, &cp);
    const bool invalid = (cp == 0xFFFD && n == 1) || (cp >= 0xD800 && cp <= 0xDFFF);
    // A zero byte ends no name on Linux, but one inside a view is kept too.
    if (invalid || (n == 1 && path[i] == '\0')) {
      const auto byte = static_cast<unsigned char>(path[i]);
      text += byte < 0x80 ? static_cast<char16_t>(byte) : static_cast<char16_t>(0xDC00 + byte);
      ++i;
      continue;
    }
    if (cp >= 0x10000) {
      text += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
      text += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      text += static_cast<char16_t>(cp);
    }
    i += static_cast<std::size_t>(n);
  }
  return text;
}

std::string TextToPath(std::u16string_view text) {
  std::string path;
  path.reserve(text.size());
  std::size_t begin = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!IsEscapedPathByte(text[i])) continue;
    // A high surrogate right before it makes a pair, not an escaped byte.
    if (i > 0 && text[i - 1] >= 0xD800 && text[i - 1] <= 0xDBFF) continue;
    path += Utf16ToUtf8(text.substr(begin, i - begin));
    path += static_cast<char>(text[i] - 0xDC00);
    begin = i + 1;
  }
  path += Utf16ToUtf8(text.substr(begin));
  return path;
}

}  // namespace kv
