// Fuzz checks of the line pattern language.
#include "line_pattern_check.h"

#include "scans/line_pattern.h"

namespace kv {

std::string CheckLinePattern(const std::uint8_t* data, std::size_t size) {
  // With no first unit there is no match-case choice and nothing to check.
  if (size < 2) return {};
  // Only the first unit's lowest bit counts; pattern and text units start at byte 2.
  const bool matchCase = (data[0] & 1) != 0;
  std::u16string pattern;
  std::u16string text;
  bool inText = false;
  for (std::size_t at = 2; at + 1 < size; at += 2) {
    const auto unit = static_cast<char16_t>(data[at] | data[at + 1] << 8);
    // Only the first zero unit separates pattern from text; later zero units belong to the text.
    if (!inText && unit == 0) {
      inText = true;
      continue;
    }
    (inText ? text : pattern) += unit;
  }

  LinePattern line;
  // A refused pattern must neither stay compiled nor match.
  if (line.Compile(pattern, matchCase) != LinePatternStatus::kOk) {
    if (line.Compiled() || line.Match(text)) return "a refused pattern matches";
    return {};
  }
  const bool matched = line.Match(text);
  const std::int32_t start = line.MatchStart();
  const std::int32_t length = line.MatchLength();
  // A match span must lie inside the text; no match must report -1 for both start and length.
  if (matched) {
    if (start < 0 || length < 0 || static_cast<std::size_t>(start) + static_cast<std::size_t>(length) > text.size()) {
      return "the match lies outside the text";
    }
  } else if (start != -1 || length != -1) {
    return "no match but a match span";
  }
  // Matching the same text again must give the same answer and span, so no state from the first
  // match may change the second.
  if (line.Match(text) != matched || line.MatchStart() != start || line.MatchLength() != length) {
    return "matching twice differs";
  }
  // Patterns already starting with "!" are skipped, since another "!" would not negate them.
  if (pattern.front() != u'!') {
    LinePattern negated;
    // The negated pattern is built only when one more unit still fits.
    if (pattern.size() < static_cast<std::size_t>(LinePattern::kMaxPatternUnits) &&
        negated.Compile(u"!" + pattern, matchCase) == LinePatternStatus::kOk && negated.Match(text) == matched) {
      return "the negated pattern answers the same";
    }
    // The matched part on its own matches the pattern anchored at both ends
    // (anchors added only where the pattern has none and fits).
    const bool hasStart = pattern.front() == u'^';
    // Counts the backslashes just before the last unit. A trailing '^' is an anchor only after an
    // even count: "ab\^" escapes it, while "ab\\^" anchors.
    std::size_t slashes = 0;
    while (slashes + 1 < pattern.size() && pattern[pattern.size() - 2 - slashes] == u'\\') ++slashes;
    const bool hasEnd = pattern.back() == u'^' && slashes % 2 == 0;
    // A trailing backslash is excluded, because a '^' added after it would be escaped.
    if (matched && !hasStart && !hasEnd && pattern.back() != u'\\' &&
        pattern.size() + 2 <= static_cast<std::size_t>(LinePattern::kMaxPatternUnits)) {
      LinePattern anchored;
      if (anchored.Compile(u"^" + pattern + u"^", matchCase) == LinePatternStatus::kOk &&
          !anchored.Match(std::u16string_view(text).substr(static_cast<std::size_t>(start), static_cast<std::size_t>(length)))) {
        return "the matched part does not match the anchored pattern";
      }
    }
  }
  return {};
}

}  // namespace kv
