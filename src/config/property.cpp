/*
 * Implements the typed option properties. Each one registers itself with its section when
 * constructed, parses its value from an ini section in Read, writes it back in Write, and copies
 * another property of exactly its own type in Assign. Read reports whether a usable stored value
 * was found, and the checking setters of PInt and PFont refuse values that do not fit. PDir keeps
 * an expanded copy of its path up to date, and PWindowPos takes its rectangle from an attached
 * window when written.
 */
#include "config/property.h"

#include <cstdlib>
#include <typeinfo>

#include "config/ini_file.h"
#include "config/property_section.h"
#include "foundation/path_text.h"
#include "foundation/utf8.h"
#include "platform/program_path.h"

namespace kv {
namespace {

StringW Wide(std::u16string_view text) { return StringW(std::u16string(text)); }

// The leading int of text the way atoi reads it: blanks, a sign, digits; 0
// when there are none or the number does not fit.
std::int32_t LeadingInt(std::u16string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
  std::int64_t n = 0;
  // Example: "  -12px" gives -12 and "x5" gives 0. The check after each digit stops at 2147483647,
  // so "3000000000" and also "-2147483648" give 0.
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    n = n * 10 + (text[i] - u'0');
    if (n > INT32_MAX) return 0;
  }
  return static_cast<std::int32_t>(negative ? -n : n);
}

// Field index of text split at every comma (empty fields count); false when
// there are fewer fields.
bool CommaField(std::u16string_view text, int index, std::u16string_view& field) {
  // Example: field 1 of "Consolas,9,1" is "9", field 1 of "a,,b" is empty, and field 2 of
  // "Consolas,9" is missing, which gives false.
  std::size_t begin = 0;
  for (int i = 0; i < index; ++i) {
    const std::size_t comma = text.find(u',', begin);
    if (comma == std::u16string_view::npos) return false;
    begin = comma + 1;
  }
  const std::size_t end = text.find(u',', begin);
  field = text.substr(begin, end == std::u16string_view::npos ? text.size() - begin : end - begin);
  return true;
}

// At most limit units, not ending in the first half of a surrogate pair.
std::u16string_view CutUnits(std::u16string_view text, std::size_t limit) {
  if (text.size() <= limit) return text;
  std::size_t length = limit;
  // A high surrogate (0xD800 to 0xDBFF) at the cut would be half a character, so it is dropped
  // too: with limit 4 and such a unit fourth, 3 units remain.
  if (length > 0 && text[length - 1] >= 0xD800 && text[length - 1] <= 0xDBFF) --length;
  return text.substr(0, length);
}

// other as a Kind when it is exactly of that kind (a PDir is no PString here).
template <typename Kind>
const Kind* SameKind(const Kind& self, const BProperty& other) {
  // Every Assign below returns false on a null result and copies nothing.
  return typeid(other) == typeid(self) ? static_cast<const Kind*>(&other) : nullptr;
}

}  // namespace

// ---- BProperty ----

BProperty::BProperty(BPropertySection& section, std::int32_t flags, std::u16string_view name)
    : flags_(flags), name_(Wide(name)) {
  // Registration happens in the constructor, so a section holds its properties in the order they
  // are constructed.
  section.Register(this);
}

// Copies the flags and the name too, so Assign makes a full copy of the other property, not only
// of its value.
void BProperty::AssignBase(const BProperty& other) {
  flags_ = other.flags_;
  name_ = other.name_;
}

// ---- PBool ----

PBool::PBool(BPropertySection& section, std::int32_t flags, std::u16string_view name,
             bool fallback)
    : BProperty(section, flags, name), default_(fallback ? 1 : 0), value_(default_) {}

bool PBool::Read(BInifile& ini, std::u16string_view section) {
  // A negative result from ParseIniBool means no usable value; the default is then restored and
  // false returned.
  const int stored = ParseIniBool(ini.GetValue(section, Name()));
  value_ = stored < 0 ? default_ : static_cast<std::uint8_t>(stored);
  return stored >= 0;
}

bool PBool::Write(BInifile& ini, std::u16string_view section) {
  return ini.WriteBool(section, Name(), value_);
}

StringW PBool::Text() const { return StringW(value_ ? u"enable" : u"disable"); }

// Copies the default as well, so a clone falls back to the same value when a later Read finds
// nothing.
bool PBool::Assign(const BProperty& other) {
  const PBool* source = SameKind(*this, other);
  if (!source) return false;
  AssignBase(other);
  default_ = source->default_;
  value_ = source->value_;
  return true;
}

// ---- PInt ----

PInt::PInt(BPropertySection& section, std::int32_t flags, std::u16string_view name,
           std::int32_t value, std::int32_t minimum, std::int32_t maximum)
    : BProperty(section, flags, name), value_(value), minimum_(minimum), maximum_(maximum) {}

// Read goes through here, so a stored value outside the range, such as 300 for DumpLineBytes
// (4..256), is refused and the old value kept.
bool PInt::Set(std::int32_t value) {
  if (value < minimum_ || value > maximum_) return false;
  value_ = value;
  return true;
}

bool PInt::Read(BInifile& ini, std::u16string_view section) {
  std::int32_t value = 0;
  if (!ParseIniInt(ini.GetValue(section, Name()), value)) return false;
  return Set(value);
}

bool PInt::Write(BInifile& ini, std::u16string_view section) {
  return ini.WriteInt(section, Name(), value_);
}

StringW PInt::Text() const {
  StringW text;
  text.Format(u"%d", value_);
  return text;
}

// The range goes with the value, so a clone checks against the same limits.
bool PInt::Assign(const BProperty& other) {
  const PInt* source = SameKind(*this, other);
  if (!source) return false;
  AssignBase(other);
  value_ = source->value_;
  minimum_ = source->minimum_;
  maximum_ = source->maximum_;
  return true;
}

// ---- PList ----

PList::PList(BPropertySection& section, std::int32_t flags, std::u16string_view name,
             std::u16string_view items, std::int32_t index)
    : BProperty(section, flags, name), items_(Wide(items)), index_(index) {}

std::int32_t PList::ItemCount() const {
  // One more item than there are bars: "LE|BE" has 2, and an empty list still counts 1, the empty
  // item.
  std::int32_t count = 1;
  for (const char16_t c : items_) count += c == u'|';
  return count;
}

// Walks the items bar by bar; a negative or too large index gives an empty view. The view points
// into items_ and is valid until items_ changes.
std::u16string_view PList::Item(std::int32_t index) const {
  if (index < 0) return {};
  std::u16string_view rest(items_);
  for (std::int32_t i = 0;; ++i) {
    const std::size_t bar = rest.find(u'|');
    if (i == index) return bar == std::u16string_view::npos ? rest : rest.substr(0, bar);
    if (bar == std::u16string_view::npos) return {};
    rest.remove_prefix(bar + 1);
  }
}

// Exact, case-sensitive comparison; the first equal item wins.
std::int32_t PList::Find(std::u16string_view text) const {
  const std::int32_t count = ItemCount();
  for (std::int32_t i = 0; i < count; ++i) {
    if (Item(i) == text) return i;
  }
  return -1;
}

// The ini holds the item's text, not its index, so a stored "UTF8" selects index 2 of
// "ANSI|OEM|UTF8"; an unknown text keeps the current index.
bool PList::Read(BInifile& ini, std::u16string_view section) {
  const StringA stored = ini.GetValue(section, Name());
  const std::int32_t found = Find(Utf8ToUtf16(stored));
  if (found < 0) return false;
  index_ = found;
  return true;
}

bool PList::Write(BInifile& ini, std::u16string_view section) {
  return ini.WriteString(section, Name(), Utf16ToUtf8(Text()));
}

StringW PList::Text() const { return Wide(Item(index_)); }

bool PList::Assign(const BProperty& other) {
  const PList* source = SameKind(*this, other);
  if (!source) return false;
  AssignBase(other);
  items_ = source->items_;
  index_ = source->index_;
  return true;
}

// ---- PColor ----

PColor::PColor(BPropertySection& section, std::int32_t flags, std::u16string_view name,
               std::uint32_t color)
    : BProperty(section, flags, name), color_(color & 0xFFFFFF) {}

bool PColor::Read(BInifile& ini, std::u16string_view section) {
  return ParseIniColor(ini.GetValue(section, Name()), color_);
}

bool PColor::Write(BInifile& ini, std::u16string_view section) {
  return ini.WriteColor(section, Name(), color_);
}

bool PColor::Assign(const BProperty& other) {
  const PColor* source = SameKind(*this, other);
  if (!source) return false;
  AssignBase(other);
  color_ = source->color_;
  return true;
}

// ---- PFont ----

PFont::PFont(BPropertySection& section, std::int32_t flags, std::u16string_view name,
             std::u16string_view face, std::int32_t size, bool italic, bool bold)
    : BProperty(section, flags, name),
      face_(Wide(CutUnits(face, kMaxFace))),
      size_(size),
      italic_(italic ? 1 : 0),
      bold_(bold ? 1 : 0) {}

// A size of zero or less is refused with nothing changed; the face is cut to at most kMaxFace
// units by CutUnits.
bool PFont::Set(std::u16string_view face, std::int32_t size, bool italic, bool bold) {
  if (size <= 0) return false;
  face_ = Wide(CutUnits(face, kMaxFace));
  size_ = size;
  italic_ = italic ? 1 : 0;
  bold_ = bold ? 1 : 0;
  return true;
}

bool PFont::Read(BInifile& ini, std::u16string_view section) {
  const std::u16string stored = Utf8ToUtf16(ini.GetValue(section, Name()));
  std::u16string_view face, size, style;
  if (!CommaField(stored, 0, face) || !CommaField(stored, 1, size)) return false;
  // The optional third field holds style bits, 1 for italic and 2 for bold: "Consolas,10,3" is
  // bold italic at size 10, and a missing field means neither.
  const std::int32_t styleBits = CommaField(stored, 2, style) ? LeadingInt(style) : 0;
  return Set(face, LeadingInt(size), (styleBits & 1) != 0, (styleBits & 2) != 0);
}

bool PFont::Write(BInifile& ini, std::u16string_view section) {
  return ini.WriteString(section, Name(), Utf16ToUtf8(Text()));
}

StringW PFont::Text() const {
  StringW text;
  // The style field is written only when a style is set, which Read accepts either way:
  // CommentFont's default writes "Consolas,9,1".
  if (italic_ || bold_) {
    text.Format(u"%s,%d,%d", face_.c_str(), size_, italic_ + 2 * bold_);
  } else {
    text.Format(u"%s,%d", face_.c_str(), size_);
  }
  return text;
}

bool PFont::Assign(const BProperty& other) {
  const PFont* source = SameKind(*this, other);
  if (!source) return false;
  AssignBase(other);
  face_ = source->face_;
  size_ = source->size_;
  italic_ = source->italic_;
  bold_ = source->bold_;
  return true;
}

// ---- PString ----

PString::PString(BPropertySection& section, std::int32_t flags, std::u16string_view name,
                 std::u16string_view value)
    : BProperty(section, flags, name), value_(Wide(value)) {}

bool PString::Read(BInifile& ini, std::u16string_view section) {
  const StringA stored = ini.GetValue(section, Name());
  // An empty stored text counts as not stored and does not replace the current value.
  if (stored.empty()) return false;
  Set(Utf8ToUtf16(stored));
  return true;
}

bool PString::Write(BInifile& ini, std::u16string_view section) {
  return ini.WriteString(section, Name(), Utf16ToUtf8(value_));
}

bool PString::Assign(const BProperty& other) {
  const PString* source = SameKind(*this, other);
  if (!source) return false;
  AssignBase(other);
  value_ = source->value_;
  return true;
}

// ---- PDir ----

PDir::PDir(BPropertySection& section, std::int32_t flags, std::u16string_view name,
           std::u16string_view value)
    : PString(section, flags, name, value) {
  // Computes the expanded path at construction; Set keeps it current afterwards.
  Update();
}

StringW PDir::Expand(std::u16string_view value, std::u16string_view programDirectory) {
  StringW path;
  // Example with program directory "/opt/kv": "$\Savers" gives "/opt/kv/Savers/" and "$\" gives
  // "/opt/kv/"; any other text is kept as is, with a '/' added at the end.
  if (value.size() >= 2 && value[0] == u'$' && (value[1] == u'\\' || value[1] == u'/')) {
    path.assign(programDirectory);
    if (!path.empty() && path.back() != u'/') path.push_back(u'/');
    path.append(value.substr(2));
  } else {
    path.assign(value);
  }
  // Nothing known (an empty value, an unknown program directory) means the
  // current directory, never the root.
  if (path.empty()) path.assign(u".");
  if (path.back() != u'/') path.push_back(u'/');
  return path;
}

void PDir::Update() {
  const std::u16string_view value = Value();
  // The program directory is fetched only for values that start with '$'; other values are
  // expanded without it.
  const bool relative = value.size() >= 2 && value[0] == u'$';
  expanded_ = Expand(value, relative ? PathToText(ProgramDirectory()) : std::u16string());
}

void PDir::Set(std::u16string_view value) {
  PString::Set(value);
  Update();
}

bool PDir::Assign(const BProperty& other) {
  if (!PString::Assign(other)) return false;
  // The cast relies on PString::Assign having accepted other, which its SameKind check does only
  // for an object of this object's own type.
  expanded_ = static_cast<const PDir&>(other).expanded_;
  return true;
}

// ---- PWindowPos ----

PWindowPos::PWindowPos(BPropertySection& section, std::int32_t flags, std::u16string_view name,
                       std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                       bool maximized)
    : BProperty(section, flags, name),
      x_(x),
      y_(y),
      width_(width),
      height_(height),
      maximized_(maximized ? 1 : 0) {}

void PWindowPos::Set(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                     bool maximized) {
  x_ = x;
  y_ = y;
  width_ = width;
  height_ = height;
  maximized_ = maximized ? 1 : 0;
}

bool PWindowPos::Read(BInifile& ini, std::u16string_view section) {
  return ini.ReadWindowPos(section, Name(), x_, y_, width_, height_, maximized_);
}

bool PWindowPos::Write(BInifile& ini, std::u16string_view section) {
  // With a window attached, its current state is captured first. While maximized only the flag is
  // set, so the stored rectangle stays the last one taken while the window was not maximized.
  if (window_) {
    if (window_->IsMaximized()) {
      maximized_ = 1;
    } else {
      window_->Rectangle(x_, y_, width_, height_);
      maximized_ = 0;
    }
  }
  return ini.WriteWindowPos(section, Name(), x_, y_, width_, height_, maximized_);
}

bool PWindowPos::Assign(const BProperty& other) {
  const PWindowPos* source = SameKind(*this, other);
  if (!source) return false;
  AssignBase(other);
  // Set turns maximized_ back into 0 or 1.
  Set(source->x_, source->y_, source->width_, source->height_, source->maximized_ != 0);
  return true;
}

}  // namespace kv
