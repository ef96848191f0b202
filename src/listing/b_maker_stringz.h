// BMakerStringz and its two scans: makes zero-terminated strings.
//
// One command makes strings one after another: each string logs its own
// line, and the run ends at a string that reached its terminator, at a
// failed make, when the requested bytes are used up, or after
// StringzMaxLength - 1 characters in all ("Break, stringz too long"). The
// command succeeds when its first string was made.
//
// A scan reads at most StringzMaxLength - 1 characters at start (up to the
// end of the region, or of the requested bytes) into a buffer with one more
// character, set to 0, so every scan ends inside the buffer. A 0 ends the
// string (and belongs to it when it lies within the requested characters);
// CR and LF belong to the string, and the first other character after them
// ends it. Without a selection a UTF-16 string must consist of the
// characters that the string scan accepts (IsStringzUnit).
#pragma once

#include <cstdint>
#include <vector>

#include "listing/b_maker.h"

namespace kv {

// The UTF-16 units a string may hold without a selection: 0008, 000A, 000C,
// 000D, 0020-007E, 0401, 0410-044F, 0451.
constexpr bool IsStringzUnit(char16_t unit) {
  return unit == 0x08 || unit == 0x0A || unit == 0x0C || unit == 0x0D || (unit >= 0x20 && unit <= 0x7E) ||
         unit == 0x401 || (unit >= 0x410 && unit <= 0x44F) || unit == 0x451;
}

// Types of the found-strings list.
inline constexpr std::int32_t kStringzAnsi = 1;
inline constexpr std::int32_t kStringzUtf16 = 2;
inline constexpr std::int32_t kStringzOem = 3;
inline constexpr std::int32_t kStringzUtf8 = 4;

class BMakerStringz : public BMaker {
 public:
  BMakerStringz(FileDocument& document, const char16_t* name, std::uint32_t characterSize);

  bool Make(Address start, std::int64_t count) override;

  std::uint32_t CharacterSize() const { return characterSize_; }
  std::uint32_t CharactersFound() const { return found_; }
  bool TerminatorReached() const { return terminator_; }

 protected:
  // The longest string in characters (StringzMaxLength - 1, at least 1).
  std::int64_t MaxCharacters() const;

  std::uint32_t characterSize_;
  std::uint32_t found_ = 0;
  bool terminator_ = false;
};

// The scan over characters of type C (std::uint8_t or char16_t).
template <typename C>
class TMakerStringz : public BMakerStringz {
 public:
  TMakerStringz(FileDocument& document, const char16_t* name) : BMakerStringz(document, name, sizeof(C)) {}

 protected:
  void ComputeEnd() override;

 private:
  std::vector<C> buffer_;
};

extern template class TMakerStringz<std::uint8_t>;
extern template class TMakerStringz<char16_t>;

// 8-bit strings in the document's StringCodepage.
class MakerAsciiz : public TMakerStringz<std::uint8_t> {
 public:
  explicit MakerAsciiz(FileDocument& document) : TMakerStringz(document, u"Asciiz") {}

 protected:
  void WriteRecord() override;
};

class MakerUnicode : public TMakerStringz<char16_t> {
 public:
  explicit MakerUnicode(FileDocument& document) : TMakerStringz(document, u"Unicode") {}

 protected:
  void WriteRecord() override;
};

}  // namespace kv
