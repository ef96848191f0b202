/*
 * Carries out the editing rules as free functions that share no state. Each one takes the property
 * by reference and changes it only through its Set or SetIndex, so range and size checks stay in
 * the property. Each reads the old value before the change, which lets it report whether anything
 * moved. ParseWholeInt is the only helper, and only EnterInt uses it.
 */
#include "config/property_edit.h"

#include <cstdint>

#include "config/property_section.h"

namespace kv {
namespace {

// Only space and tab count as blanks, so any other whitespace makes the text fail to parse.
bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

// The whole text as a decimal number; false for anything else (a trailing
// letter, no digits, an overflow of 32 bits).
bool ParseWholeInt(std::u16string_view text, std::int32_t& value) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  bool negative = false;
  if (!text.empty() && (text.front() == u'-' || text.front() == u'+')) {
    negative = text.front() == u'-';
    text.remove_prefix(1);
  }
  if (text.empty()) return false;
  std::int64_t n = 0;
  for (const char16_t c : text) {
    if (c < u'0' || c > u'9') return false;
    n = n * 10 + (c - u'0');
    // The cap of INT32_MAX + 1 lets "-2147483648" through and stops the 64-bit sum from growing
    // without bound; "2147483648" passes here and is rejected below only when it has no minus
    // sign.
    if (n > std::int64_t{INT32_MAX} + 1) return false;
  }
  if (negative) n = -n;
  if (n > INT32_MAX || n < INT32_MIN) return false;
  value = static_cast<std::int32_t>(n);
  return true;
}

}  // namespace

std::vector<BProperty*> ListedProperties(const BPropertySection& section) {
  std::vector<BProperty*> listed;
  for (BProperty* property : section.Properties()) {
    if (property->Listed()) listed.push_back(property);
  }
  return listed;
}

std::vector<StringW> SplitItems(std::u16string_view items) {
  std::vector<StringW> result;
  for (;;) {
    const std::size_t bar = items.find(u'|');
    // With no '|', find gives npos and substr takes the rest, so "a|" yields "a" and "".
    result.emplace_back(std::u16string(items.substr(0, bar)));
    if (bar == std::u16string_view::npos) return result;
    items.remove_prefix(bar + 1);
  }
}

bool DropListChanged(std::u16string_view before, std::u16string_view chosen, bool escaped) {
  return !escaped && before != chosen;
}

bool ChooseBool(PBool& property, std::u16string_view chosen) {
  // Any text other than "enable", an unknown one included, means false.
  const bool value = chosen == u"enable";
  if (value == property.Value()) return false;
  property.Set(value);
  return true;
}

bool ChooseItem(PList& property, std::u16string_view chosen) {
  const std::int32_t index = property.Find(chosen);
  if (index < 0 || index == property.Index()) return false;
  property.SetIndex(index);
  return true;
}

bool IntUsesList(const PInt& property, int screenHeight, int lineHeight) {
  if (lineHeight <= 0) return false;
  // Computed in 64 bits so a range of INT32_MIN..INT32_MAX cannot overflow. For example, 0..20
  // with a screen of 768 and lines of 16 gives 17 < 48, so a list is used.
  const std::int64_t span = std::int64_t{property.Maximum()} - property.Minimum() - 3;
  return span < screenHeight / lineHeight;
}

StringW IntItems(const PInt& property) {
  StringW items;
  StringW number;
  // A 64-bit counter lets the loop end when Maximum is INT32_MAX. For example, 1..3 gives "1|2|3".
  for (std::int64_t n = property.Minimum(); n <= property.Maximum(); ++n) {
    number.Format(u"%d", static_cast<std::int32_t>(n));
    if (n != property.Minimum()) items.push_back(u'|');
    items += number;
  }
  return items;
}

IntEntry EnterInt(PInt& property, std::u16string_view text, bool* changed) {
  // Cleared first so that every early return reports no change.
  if (changed != nullptr) *changed = false;
  std::int32_t value = 0;
  if (!ParseWholeInt(text, value)) return IntEntry::kOutOfRange;
  const std::int32_t before = property.Value();
  // A parse failure and a range failure give the same answer.
  if (!property.Set(value)) return IntEntry::kOutOfRange;
  if (changed != nullptr) *changed = before != value;
  return IntEntry::kTaken;
}

StringW IntRangeMessage(const PInt& property) {
  StringW text;
  text.Format(u"The number out range [%d,%d]", property.Minimum(), property.Maximum());
  return text;
}

bool EnterString(PString& property, std::u16string_view text) {
  if (std::u16string_view(property.Value()) == text) return false;
  // Set is virtual, so for a PDir its override runs.
  property.Set(text);
  return true;
}

bool ChooseFont(PFont& property, std::u16string_view face, int pointTenths, bool italic, int weight,
                bool* changed) {
  if (changed != nullptr) *changed = false;
  // Copied by value because Set may replace the face that Face() refers to.
  const StringW beforeFace = property.Face();
  const std::int32_t beforeSize = property.Size();
  const bool beforeItalic = property.Italic();
  const bool beforeBold = property.Bold();
  // Integer division truncates: 95 tenths gives 9 points, and 5 tenths gives 0, which Set refuses.
  if (!property.Set(face, pointTenths / 10, italic, weight == 700)) return false;
  if (changed != nullptr) {
    *changed = property.Face() != beforeFace || property.Size() != beforeSize || property.Italic() != beforeItalic ||
               property.Bold() != beforeBold;
  }
  return true;
}

bool AcceptsHexKey(char16_t key) {
  return (key >= u'0' && key <= u'9') || (key >= u'a' && key <= u'f') || (key >= u'A' && key <= u'F') || key == 8;
}

// The button covers the last kDirButtonWidth units: for a width of 100 that is x from 88 to 99.
bool OnDirButton(int cellWidth, int x) { return x >= cellWidth - kDirButtonWidth && x < cellWidth; }

}  // namespace kv
