// Fuzz checks of the hex pattern compiler and the byte matcher.
#include "hex_pattern_check.h"

#include <algorithm>
#include <vector>

#include "foundation/digits.h"
#include "scans/find_byte_matcher.h"
#include "scans/hex_pattern.h"

namespace kv {

std::string CheckHexPattern(const std::uint8_t* data, std::size_t size) {
  std::u16string text;
  std::size_t at = 0;
  // Each pass reads two bytes as one unit, the low byte first; a zero unit ends the pattern text,
  // and stepping past it makes the data start right after the separator.
  for (; at + 1 < size; at += 2) {
    const auto unit = static_cast<char16_t>(data[at] | data[at + 1] << 8);
    if (unit == 0) {
      at += 2;
      break;
    }
    text += unit;
  }
  // Without a zero unit, an odd trailing byte is the only data. For example, five bytes with no
  // zero unit stop the loop at 4 and leave one byte to search.
  const std::vector<std::uint8_t> bytes(data + std::min(at, size), data + size);

  HexPattern pattern;
  const HexPatternStatus status = CompileHexPattern(text, &pattern);
  // A refused pattern is not a failure, but it must leave the pattern empty.
  if (status != HexPatternStatus::kOk) {
    if (pattern.length != 0) return "a refused pattern keeps bytes";
    return {};
  }
  if (pattern.length < 1 || pattern.length > kMaxHexPattern) return "pattern length out of bounds";
  bool fixed = false;
  std::u16string again;
  for (int i = 0; i < pattern.length; ++i) {
    fixed = fixed || pattern.wild[i] == 0;
    if (pattern.wild[i] != 0) {
      again += u"?? ";
    } else {
      again += digits::kUpperHex[pattern.bytes[i] >> 4];
      again += digits::kUpperHex[pattern.bytes[i] & 15];
      again += u' ';
    }
  }
  if (!fixed) return "a usable pattern without a fixed byte";
  HexPattern back;
  // The text form must compile again, to the same length.
  if (CompileHexPattern(again, &back) != HexPatternStatus::kOk || back.length != pattern.length) {
    return "the text form does not compile back";
  }
  for (int i = 0; i < pattern.length; ++i) {
    // Wild flags must agree at every position, and fixed bytes must be equal; bytes under a wild
    // position are not compared.
    if ((back.wild[i] != 0) != (pattern.wild[i] != 0) || (back.wild[i] == 0 && back.bytes[i] != pattern.bytes[i])) {
      return "the text form compiles to other bytes";
    }
  }

  std::vector<std::int64_t> expect;
  const auto n = static_cast<std::int64_t>(bytes.size());
  // The plain scan tries every start where the whole pattern fits. For example, 5 data bytes and a
  // 2-byte pattern try starts 0 to 3.
  for (std::int64_t p = 0; p + pattern.length <= n; ++p) {
    bool ok = true;
    for (int i = 0; i < pattern.length && ok; ++i) ok = pattern.wild[i] != 0 || bytes[p + i] == pattern.bytes[i];
    if (ok) expect.push_back(p);
  }
  FindByteMatcher matcher;
  if (!matcher.Prepare(pattern, true, false)) return "the matcher refuses a usable pattern";
  using Strategy = FindByteMatcher::Strategy;
  // The same prepared matcher serves each strategy; only the search loop changes.
  for (Strategy s : {Strategy::kHorspool, Strategy::kVector16, Strategy::kVector32}) {
    matcher.SetStrategy(s);
    std::vector<std::int64_t> down;
    // Resuming at p + 1 finds overlapping matches too, so pattern "AA" over "AAA" gives 0 and 1.
    for (std::int64_t p = matcher.FindDown(bytes.data(), n, 0); p >= 0; p = matcher.FindDown(bytes.data(), n, p + 1)) {
      down.push_back(p);
    }
    if (down != expect) return "a downward search differs from the plain scan";
    std::vector<std::int64_t> up;
    // Each call passes the last start found, so the loop ends only when FindUp then answers a
    // lower start or a negative one. The starts come out descending and are reversed before the
    // comparison.
    for (std::int64_t p = matcher.FindUp(bytes.data(), n, n); p >= 0; p = matcher.FindUp(bytes.data(), n, p)) {
      up.push_back(p);
    }
    if (std::vector<std::int64_t>(up.rbegin(), up.rend()) != expect) return "an upward search differs from the plain scan";
  }
  return {};
}

}  // namespace kv
