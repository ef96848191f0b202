/*
 * Turns a column of a listing row's text into the address the word there names. WordSpanAt finds
 * the word's columns. TargetAtTextColumn tries the name store first and then a hexadecimal reading
 * that must fall inside a segment. FollowedWordAt adds the row checks (body rows only, never on a
 * byte cell), so hover colouring and click following share one rule.
 */
#include "listing/row_target.h"

#include <string>

#include "document/file_document.h"
#include "listing/diza_line.h"
#include "listing/page_rows.h"

namespace kv {
namespace {

bool IsWordChar(char16_t c) {
  return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_' || c == u'@' ||
         c == u'$' || c == u'?' || c == u'.' || c == u'`';
}

int HexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// A word of hexadecimal digits (a backtick may split the halves, as the
// listing writes long addresses) as an address; kNoAddress otherwise.
Address HexAddress(std::u16string_view word) {
  // Backticks are skipped, so "0040`1000" reads as 0x401000. A 17th digit, any non-hex character,
  // or a word of backticks alone gives kNoAddress.
  std::uint64_t value = 0;
  int digits = 0;
  for (char16_t c : word) {
    if (c == u'`') continue;
    const int digit = HexDigit(c);
    if (digit < 0 || ++digits > 16) return kNoAddress;
    value = value << 4 | static_cast<std::uint64_t>(digit);
  }
  return digits == 0 ? kNoAddress : static_cast<Address>(value);
}

}  // namespace

// Off the text or on a non-word character the span is empty at column itself, which may be
// negative or past the end. Example: in "mov eax, sym_1", column 10 gives [9, 14), the span of
// "sym_1".
std::pair<std::int32_t, std::int32_t> WordSpanAt(std::u16string_view text, std::int32_t column) {
  const auto size = static_cast<std::int32_t>(text.size());
  if (column < 0 || column >= size || !IsWordChar(text[static_cast<std::size_t>(column)])) return {column, column};
  std::int32_t begin = column;
  std::int32_t end = column + 1;
  while (begin > 0 && IsWordChar(text[static_cast<std::size_t>(begin - 1)])) --begin;
  while (end < size && IsWordChar(text[static_cast<std::size_t>(end)])) ++end;
  return {begin, end};
}

std::u16string_view WordAt(std::u16string_view text, std::int32_t column) {
  const auto [begin, end] = WordSpanAt(text, column);
  if (begin == end) return {};
  return text.substr(static_cast<std::size_t>(begin), static_cast<std::size_t>(end - begin));
}

// Colours are consulted only when there is one per character, since a fill without colours leaves
// them empty. A non-empty word means column lies within the text, so the index is in range.
// Without the colour check the mnemonic "add" would read as address 0xADD. Names are tried before
// hex, so a name made of hex digits wins.
Address TargetAtTextColumn(const FileDocument& document, const PageRow& row, std::int32_t column) {
  const std::u16string_view word = WordAt(row.text, column);
  if (word.empty()) return kNoAddress;
  if (row.colors.size() == row.text.size()) {
    const std::uint8_t color = row.colors[static_cast<std::size_t>(column)];
    if (color == kBodyColorMnemonic || color == kBodyColorRegister) return kNoAddress;
  }
  const Address named = document.Names().AddressOfName(std::u16string(word).c_str());
  if (named != kNoAddress) return named;
  const Address address = HexAddress(word);
  return address != kNoAddress && document.FindSegment(address) != nullptr ? address : kNoAddress;
}

// The byte-cell test comes first: a click on a byte cell picks that byte, so no word there is
// followed. A non-followed column returns the default span 0 to 0 with kNoAddress.
FollowedWord FollowedWordAt(const FileDocument& document, const PageRow& row, std::int32_t column) {
  if (!row.IsBody() || row.ByteAtTextColumn(column) != kNoAddress) return {};
  const Address target = TargetAtTextColumn(document, row, column);
  if (target == kNoAddress) return {};
  const auto [begin, end] = WordSpanAt(row.text, column);
  return {begin, end, target};
}

}  // namespace kv
