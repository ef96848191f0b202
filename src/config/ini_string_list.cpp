/*
 * Stores ordered lists of wide texts as numbered keys of one ini section, escaping each text so
 * that it survives as one trimmed, comment-free ini value. EscapeIniText and UnescapeIniText pass
 * runs of plain units through as UTF-8 and turn only the units an ini value cannot keep into
 * backslash escapes. ReadIniList probes "name.0", "name.1", ... with HasKey until one is missing.
 * WriteIniList sets each index with SetValue, then deletes every higher index that ItemIndex finds
 * among the section's keys.
 */
#include "config/ini_string_list.h"

#include <cstdint>

#include "foundation/utf8.h"

namespace kv {
namespace {

// For ("Recent", 3) the key is u"Recent.3"; the digits are ASCII, so widening each char is exact.
std::u16string ItemKey(std::u16string_view name, std::size_t index) {
  std::u16string key(name);
  key += u'.';
  for (const char digit : std::to_string(index)) key += static_cast<char16_t>(digit);
  return key;
}

char FoldCase(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Whether key is prefix (ASCII case ignored, as keys compare) followed by a
// decimal index only.
bool ItemIndex(std::string_view key, std::string_view prefix, std::size_t& index) {
  // prefix includes the '.'. Between one and nine digits are accepted, which keeps index below
  // 10^9 so it fits size_t: "recent.12" with prefix "Recent." gives 12, while "Recent." and
  // "Recent.1a" fail.
  if (key.size() <= prefix.size() || key.size() > prefix.size() + 9) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (FoldCase(key[i]) != FoldCase(prefix[i])) return false;
  }
  index = 0;
  for (std::size_t i = prefix.size(); i < key.size(); ++i) {
    if (key[i] < '0' || key[i] > '9') return false;
    index = index * 10 + static_cast<std::size_t>(key[i] - '0');
  }
  return true;
}

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

void AppendHex(std::string& out, std::uint32_t value, int digits) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  // The width is fixed and the digits are uppercase: (0x1F, 2) gives "1F".
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) out += kDigits[(value >> shift) & 0xF];
}

// The value of count hex digits at value[at], or -1.
std::int32_t HexAt(std::string_view value, std::size_t at, std::size_t count) {
  if (at + count > value.size()) return -1;
  std::int32_t result = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    const char c = value[i];
    int digit;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else if (c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else {
      return -1;
    }
    result = result * 16 + digit;
  }
  return result;
}

}  // namespace

std::string EscapeIniText(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t plain = 0;  // start of the units not yet written
  auto flush = [&](std::size_t end) {
    if (end > plain) out += Utf16ToUtf8(text.substr(plain, end - plain));
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i];
    // Only the first and last units count as edges, because values are trimmed only at their ends;
    // a one-unit text " " becomes "\x20".
    const bool edge = i == 0 || i + 1 == text.size();
    const bool paired = (IsHighSurrogate(unit) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) ||
                        (IsLowSurrogate(unit) && i > 0 && IsHighSurrogate(text[i - 1]));
    const char* named = nullptr;
    bool hex = false;
    bool lone = false;
    if (unit == u'\\') {
      named = "\\\\";
    } else if (unit == u'\n') {
      named = "\\n";
    } else if (unit == u'\r') {
      named = "\\r";
    } else if (unit == u'\t') {
      named = "\\t";
    } else if (unit < 0x20 || unit == 0x7F || unit == u';' || (unit == u' ' && edge)) {
      hex = true;
    } else if ((IsHighSurrogate(unit) || IsLowSurrogate(unit)) && !paired) {
      lone = true;
    } else {
      continue;
    }
    flush(i);
    plain = i + 1;
    if (named != nullptr) {
      out += named;
    } else if (hex) {
      out += "\\x";
      AppendHex(out, unit, 2);
    } else if (lone) {
      out += "\\u";
      AppendHex(out, unit, 4);
    }
  }
  flush(text.size());
  return out;
}

StringW UnescapeIniText(std::string_view value) {
  std::u16string out;
  std::size_t plain = 0;
  auto flush = [&](std::size_t end) {
    if (end > plain) out += Utf8ToUtf16(value.substr(plain, end - plain));
  };
  for (std::size_t i = 0; i < value.size(); ++i) {
    // A trailing backslash, or one followed by an unknown letter, stays in the plain run as
    // itself. Splitting at '\\' cannot cut a UTF-8 sequence, because that byte never occurs inside
    // one.
    if (value[i] != '\\' || i + 1 >= value.size()) continue;
    char16_t unit = 0;
    std::size_t length = 2;  // of the escape, backslash included
    switch (value[i + 1]) {
      case '\\': unit = u'\\'; break;
      case 'n': unit = u'\n'; break;
      case 'r': unit = u'\r'; break;
      case 't': unit = u'\t'; break;
      case 'x': {
        const std::int32_t code = HexAt(value, i + 2, 2);
        // Bad or short hex leaves the backslash and what follows as literal text.
        if (code < 0) continue;
        unit = static_cast<char16_t>(code);
        length = 4;
        break;
      }
      case 'u': {
        const std::int32_t code = HexAt(value, i + 2, 4);
        if (code < 0) continue;
        unit = static_cast<char16_t>(code);
        length = 6;
        break;
      }
      default:
        continue;
    }
    flush(i);
    out += unit;
    // For "a\x3Bb" the escape starts at 1 with length 4: out becomes "a;", i moves to 4, and the
    // next pass reaches the plain "b".
    i += length - 1;
    plain = i + 1;
  }
  flush(value.size());
  return StringW(std::move(out));
}

std::vector<StringW> ReadIniList(BInifile& ini, std::u16string_view section,
                                 std::u16string_view name) {
  std::vector<StringW> texts;
  if (name.empty()) return texts;
  for (std::size_t index = 0;; ++index) {
    const std::u16string key = ItemKey(name, index);
    // HasKey, not an empty value, ends the list, so an empty text stored as "name.N=" stays in it.
    if (!ini.HasKey(section, key)) break;
    texts.push_back(UnescapeIniText(ini.GetValue(section, key)));
  }
  return texts;
}

bool WriteIniList(BInifile& ini, std::u16string_view section, std::u16string_view name,
                  const std::vector<StringW>& texts) {
  // The name is checked before anything is written, so a refused name changes nothing.
  if (ini.State() != 1 || name.empty() ||
      name.find_first_of(u"=;[\n\r") != std::u16string_view::npos) {
    return false;
  }
  // SetValue works on this selection, which holds for the whole loop.
  ini.SelectSection(section);
  for (std::size_t index = 0; index < texts.size(); ++index) {
    if (!ini.SetValue(ItemKey(name, index), EscapeIniText(texts[index]))) return false;
  }
  // Every older entry beyond the new end goes, also one behind a gap that a
  // hand edit left (reading stops at the gap, but the key would come back).
  const std::string prefix = Utf16ToUtf8(name) + ".";
  // Keys returns a copy of the names, so the deletions do not disturb this loop; a key listed
  // twice is deleted twice, which removes both of its lines.
  for (const std::string& key : ini.Keys(section)) {
    std::size_t index = 0;
    if (ItemIndex(key, prefix, index) && index >= texts.size()) {
      ini.DeleteKey(Utf8ToUtf16(key));
    }
  }
  return true;
}

}  // namespace kv
