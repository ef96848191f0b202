// DizaLineSet: counting the lines of an address and moving between them.
#include "listing/diza_line_set.h"

#include <algorithm>

#include "document/file_document.h"
#include "listing/diza.h"

namespace kv {

namespace {

// Counts above 255 are stored as 255, so a set shows only the first 255 lines of a store; a
// negative count becomes 0.
std::uint8_t Clamp255(std::int32_t count) { return static_cast<std::uint8_t>(std::clamp(count, 0, 255)); }

}  // namespace

DizaLineSet DizaLineSet::Take(FileDocument& document, const DizaTable& table, Address lineStart, bool onlineLines,
                              const std::uint32_t* regionAttributes) {
  DizaLineSet set;
  set.lineStart = lineStart;
  // A negative line start gives a set with every count and the total at 0, so Empty() is true.
  if (lineStart < 0) return set;
  std::uint32_t attributes = 0;
  if (regionAttributes != nullptr) {
    attributes = *regionAttributes;
  } else {
    const Diza* region = table.RegionOf(lineStart);
    if (region == nullptr) return set;
    attributes = region->attributes;
  }
  // An end mark or an address outside every segment has no body line, and therefore no lines at
  // all.
  if (IsDizaEnd(attributes) || document.Segments().FindSegment(lineStart) == nullptr) return set;
  set.attributes = attributes;
  set.counts[DizaKind(attributes)] = 1;
  // Every line start asks each store: an empty one answers without a search.
  if (document.LineComments().Count() != 0) {
    set.counts[kDizaComment] = Clamp255(document.LineComments().LineCount(lineStart));
  }
  if (document.Names().Count() != 0) set.counts[kDizaName] = Clamp255(document.Names().NameCountAt(lineStart));
  if (onlineLines && document.OnlineComments().Count() != 0 && !document.Collapses().IsClosed(lineStart)) {
    set.counts[kDizaOnline] = Clamp255(document.OnlineComments().LineCount(lineStart));
  }
  // Only the region's group and these three hold lines.
  const std::uint32_t kind = DizaKind(attributes);
  // The body group is added only when the region kind is not one of the three list groups, so no
  // count enters the total twice.
  set.total = set.counts[kDizaComment] + set.counts[kDizaName] + set.counts[kDizaOnline];
  if (kind != kDizaComment && kind != kDizaName && kind != kDizaOnline) set.total += set.counts[kind];
  return set;
}

bool DizaLineSet::HasBody() const { return BodyGroup() != 0; }

std::uint32_t DizaLineSet::BodyGroup() const {
  const std::uint32_t group = DizaLineGroup(attributes);
  // This is 0 when the attributes' group is not a body group or when Take returned before counting
  // the body line.
  return IsDizaBodyGroup(group) && counts[group] != 0 ? group : 0;
}

std::uint32_t DizaLineSet::EnterWord(std::uint32_t group, bool last) const {
  // A body group holds one line, and its word is the region's attribute word rather than a group
  // and index word.
  if (IsDizaBodyGroup(group)) return attributes;
  // Callers pass only groups with a nonzero count; three names with last true give index 2.
  return DizaLineWord(group, last ? counts[group] - 1u : 0u);
}

std::uint32_t DizaLineSet::FirstWord() const {
  for (std::uint32_t group = 0; group < kDizaLineGroups; ++group) {
    if (counts[group] != 0) return EnterWord(group, false);
  }
  return attributes;
}

std::uint32_t DizaLineSet::LastWord() const {
  // The post-decrement visits groups 15 down to 0 without wrapping the unsigned counter.
  for (std::uint32_t group = kDizaLineGroups; group-- > 0;) {
    if (counts[group] != 0) return EnterWord(group, true);
  }
  return attributes;
}

bool DizaLineSet::NextWord(std::uint32_t word, std::uint32_t* next) const {
  const std::uint32_t group = DizaLineGroup(word);
  // The index sits in bits 0-7 and stays below a count of at most 255, so word + 1 never carries
  // into the group bits.
  if (IsDizaListGroup(group) && DizaLineIndex(word) + 1 < counts[group]) {
    *next = word + 1;
    return true;
  }
  for (std::uint32_t g = group + 1; g < kDizaLineGroups; ++g) {
    if (counts[g] != 0) {
      *next = EnterWord(g, false);
      return true;
    }
  }
  return false;
}

bool DizaLineSet::PrevWord(std::uint32_t word, std::uint32_t* prev) const {
  const std::uint32_t group = DizaLineGroup(word);
  if (IsDizaListGroup(group) && DizaLineIndex(word) > 0) {
    // An index beyond the group (a stale position) steps onto its last line.
    *prev = DizaLineWord(group, std::min<std::uint32_t>(DizaLineIndex(word) - 1, counts[group] - 1u));
    if (counts[group] != 0) return true;
  }
  for (std::uint32_t g = group; g-- > 0;) {
    if (counts[g] != 0) {
      *prev = EnterWord(g, true);
      return true;
    }
  }
  return false;
}

bool DizaLineSet::Holds(std::uint32_t word) const {
  const std::uint32_t group = DizaLineGroup(word);
  // Group 0 and any group that is neither a list nor a body group name no line.
  if (IsDizaListGroup(group)) return DizaLineIndex(word) < counts[group];
  if (IsDizaBodyGroup(group)) return counts[group] != 0;
  return false;
}

}  // namespace kv
