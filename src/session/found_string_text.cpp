/*
 * Reads a found string's bytes from the document and decodes them by the string's type: 2 as
 * UTF-16 little-endian, 4 as UTF-8, 3 as OEM, and any other as ANSI single bytes. The text is cut
 * at the first zero and then at maxUnits.
 */
#include "session/found_string_text.h"

#include <algorithm>
#include <vector>

#include "document/file_document.h"
#include "foundation/utf8.h"
#include "platform/codepage.h"
#include "scans/scan_stringz_thread.h"

namespace kv {

std::u16string FoundStringText(const FileDocument& document, const STRINGZ_DATA& string, std::int32_t maxUnits) {
  const std::int32_t type = string.Type();
  const int unitBytes = type == 2 ? 2 : 1;
  // UTF-8 may need several bytes a unit; the others one unit per character.
  const std::int32_t chars = std::min(string.Length(), type == 4 ? maxUnits * 4 : maxUnits);
  if (chars <= 0) return {};
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(chars) * unitBytes);
  const int read = document.ReadBytes(string.address, bytes.data(), static_cast<int>(bytes.size()));
  // A short read shrinks the buffer to what arrived; a negative count gives empty text.
  bytes.resize(static_cast<std::size_t>(std::max(0, read)));
  std::u16string text;
  if (type == 2) {
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) text.push_back(static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8)));
  } else if (type == 4) {
    text.resize(bytes.size());
    text.resize(static_cast<std::size_t>(
        Utf8Decode(reinterpret_cast<const char*>(bytes.data()), text.data(), static_cast<int>(bytes.size()))));
  } else {
    const CodePage page = type == 3 ? CodePage::kOem : CodePage::kAnsi;
    for (std::uint8_t b : bytes) text.push_back(CodePageToUnit(page, b));
  }
  if (const auto zero = text.find(u'\0'); zero != std::u16string::npos) text.resize(zero);
  if (text.size() > static_cast<std::size_t>(maxUnits)) text.resize(static_cast<std::size_t>(maxUnits));
  return text;
}

}  // namespace kv
