// DizaLineSet: the listing lines of one address, in display order.
//
// An address of the listing shows up to four groups of lines: its line
// comments (group 1), its names (group 2, newest first), its body line
// (groups 10 to 13: string, dump or byte line, code, data; the region kind)
// and the further lines of its on-line comment (group 15). A line word names
// one of them: the group in bits 28-31 and, for the comment, name and
// on-line groups, the index within the group in bits 0-7; a body line's word
// is the attribute word of its region.
//
// A set holds one 8-bit count per group. Counts are taken from the stores
// each time a walker enters an address (Take) and are never kept longer; a
// store that holds more than 255 lines at one address shows its first 255.
// Lines exist only where a body line exists: an address that lies in no
// region (a gap, an end mark) has an empty set, and on-line comment lines
// hang under the body line. No on-line comment lines are counted when a
// closed collapse starts at the address (its lines stand for the whole
// collapse) or when the caller does not show them.
//
// Take reads the region table, the names, both comment stores and the
// collapses: the caller holds the document's markup lock.
#pragma once

#include <cstdint>

#include "foundation/types.h"

namespace kv {

class DizaTable;
class FileDocument;

inline constexpr int kDizaLineGroups = 16;
inline constexpr std::uint32_t kDizaLineIndexMask = 0xFFu;

constexpr std::uint32_t DizaLineGroup(std::uint32_t word) { return word >> 28; }
constexpr std::uint32_t DizaLineIndex(std::uint32_t word) { return word & kDizaLineIndexMask; }
constexpr std::uint32_t DizaLineWord(std::uint32_t group, std::uint32_t index) {
  return group << 28 | (index & kDizaLineIndexMask);
}
// Groups 6 to 14 are body lines; 1, 2 and 15 are lists of lines.
constexpr bool IsDizaBodyGroup(std::uint32_t group) { return group >= 6 && group <= 14; }
constexpr bool IsDizaListGroup(std::uint32_t group) { return group == 1 || group == 2 || group == 15; }

struct DizaLineSet {
  std::uint8_t counts[kDizaLineGroups] = {};
  std::int32_t total = 0;
  Address lineStart = kNoAddress;
  std::uint32_t attributes = 0;  // of the body line's region

  // The lines of lineStart (a line start of the listing). onlineLines false
  // leaves the on-line comment lines out. regionAttributes, when given, are
  // the attributes of the region that holds lineStart (a walk that holds the
  // region's line object knows them), saving the region search.
  static DizaLineSet Take(FileDocument& document, const DizaTable& table, Address lineStart, bool onlineLines,
                          const std::uint32_t* regionAttributes = nullptr);

  bool Empty() const { return total == 0; }
  std::uint8_t Count(std::uint32_t group) const { return group < kDizaLineGroups ? counts[group] : 0; }
  bool HasBody() const;
  // The body line's group (the region kind), or 0 without a body line.
  std::uint32_t BodyGroup() const;

  // The first and the last line; the set must not be empty.
  std::uint32_t FirstWord() const;
  std::uint32_t LastWord() const;
  // The line after (before) word within this address; false at the last
  // (first) line.
  bool NextWord(std::uint32_t word, std::uint32_t* next) const;
  bool PrevWord(std::uint32_t word, std::uint32_t* prev) const;
  // True when word names a line of this set (a body word: of its group).
  bool Holds(std::uint32_t word) const;

 private:
  // The word that enters group: index 0 (last: count - 1), the body word.
  std::uint32_t EnterWord(std::uint32_t group, bool last) const;
};

}  // namespace kv
