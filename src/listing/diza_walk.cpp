// BBDizaWalk and BDizaWalk: line starts over regions and gaps, the moves
// between display lines, the walker that holds the markup lock.
#include "listing/diza_walk.h"

#include <algorithm>
#include <limits>

#include "document/file_document.h"
#include "listing/diza.h"
#include "listing/diza_line.h"

namespace kv {

namespace {

// The longest x86 instruction.
constexpr Address kLongestInstruction = 15;

}  // namespace

// DizaTable::Of may give null, which is why every entry point checks table_.
BBDizaWalk::BBDizaWalk(FileDocument& document) : document_(&document), table_(DizaTable::Of(document)) {}

BBDizaWalk::~BBDizaWalk() = default;

Address BBDizaWalk::PrevLineStart() { return PrevLineStartOf(position_.address); }

Address BBDizaWalk::NextLineStart() { return NextLineStartOf(position_.address); }

// The base walker shows each line start as it is; DizaWalk overrides this.
Address BBDizaWalk::Shown(Address lineStart) { return lineStart; }

BDizaBodyLine* BBDizaWalk::BodyLine() {
  if (table_ == nullptr || IsEmpty()) return nullptr;
  // lines_ is the same cache that LineLength and LineStart use, so the text and the walk share one
  // decoded line object.
  return table_->BodyLineAt(position_.address, &lines_);
}

// --- line starts ---------------------------------------------------------------

Address BBDizaWalk::RegionAtOrAfter(Address address) const {
  std::int32_t i = table_->Find(address);
  // A negative Find result is flipped with ~ into the index of the first record after address.
  if (i < 0) i = ~i;
  while (i < table_->Count() && IsDizaEnd(table_->At(i).attributes)) ++i;
  return i < table_->Count() ? table_->At(i).address : kNoAddress;
}

Address BBDizaWalk::NextLineStartOf(Address address) {
  if (table_ == nullptr || address < 0 || address >= document_->Segments().HighestEnd()) return kNoAddress;
  const std::int64_t length = table_->LineLength(address, &lines_);
  // No line holds the address: the walk goes on at the next region.
  if (length <= 0) return RegionAtOrAfter(address + 1);
  const Address next = address + length;
  // Still inside the region of the line just measured: no lookup.
  if (table_->CachedRegionHolds(lines_, next)) return next;
  const Diza* region = table_->RegionOf(next);
  // A next that falls on an end mark or in a gap moves to the first region after it.
  if (region != nullptr && !IsDizaEnd(region->attributes)) return next;
  return RegionAtOrAfter(next);
}

Address BBDizaWalk::PrevLineStartOf(Address address) {
  if (table_ == nullptr || address == kNoAddress) return kNoAddress;
  const Address lowest = document_->Segments().LowestStart();
  // At or below the lowest segment start there is no earlier line.
  if (lowest < 0 || address <= lowest) return kNoAddress;
  Address before = address - 1;
  std::int32_t i = table_->IndexOfRegion(before);
  // In a gap: the last byte of the segment before it.
  while (i >= 0 && IsDizaEnd(table_->At(i).attributes)) {
    before = table_->At(i).address - 1;
    --i;
  }
  if (i < 0) return kNoAddress;
  const Address start = table_->LineStart(before, &lines_);
  if (start == kNoAddress) return kNoAddress;
  // The other kinds divide a region at lengths that LineStart has already checked, so their start
  // is final.
  if (DizaKind(table_->At(i).attributes) != kDizaCode) return start;
  // A line cut at the region's end always ends there; inside the region the
  // instruction found must end at address.
  const bool inside = i + 1 >= table_->Count() || address < table_->At(i + 1).address;
  if (!inside || start + table_->LineLength(start, &lines_) == address) return start;
  return TileCodeLine(start, address);
}

Address BBDizaWalk::TileCodeLine(Address p, Address a) {
  const Diza* region = table_->RegionOf(p);
  // The scan looks at most 15 bytes back and never before the region start; ascending c makes the
  // first match the longest instruction ending at a.
  const Address from = std::max(region != nullptr ? region->address : p, a - kLongestInstruction);
  for (Address c = from; c < a; ++c) {
    if (c + table_->LineLength(c, &lines_) == a) return c;
  }
  return p;
}

Address BBDizaWalk::LineStartFrom(Address address) {
  if (table_ == nullptr || address < 0) return kNoAddress;
  const Address start = table_->LineStart(address, &lines_);
  // address is already a line start; otherwise it lies inside a line, and the answer is the start
  // after that line.
  if (start == address) return address;
  if (start == kNoAddress) return RegionAtOrAfter(address);
  return NextLineStartOf(start);
}

// --- positions -------------------------------------------------------------------

void BBDizaWalk::MakeEmpty() {
  position_ = kEmptyPosition;
  set_ = DizaLineSet{};
}

bool BBDizaWalk::Enter(Address lineStart, bool last) {
  if (lineStart == kNoAddress || table_ == nullptr) {
    MakeEmpty();
    return false;
  }
  // The line object the walk holds usually serves lineStart's region already.
  std::uint32_t attributes = 0;
  // A cached line over lineStart supplies the attributes, sparing Take the region search.
  const bool known = table_->CachedRegionHolds(lines_, lineStart);
  if (known) attributes = lines_.line->Attributes();
  set_ = DizaLineSet::Take(*document_, *table_, lineStart, onlineLines_, known ? &attributes : nullptr);
  if (set_.Empty()) {
    MakeEmpty();
    return false;
  }
  // Prev enters with last true, so moving up lands on the address's bottom line.
  position_ = DIZA_POS{lineStart, last ? set_.LastWord() : set_.FirstWord()};
  return true;
}

bool BBDizaWalk::SetAddress(Address address) {
  if (table_ == nullptr || address == kNoAddress) {
    MakeEmpty();
    return false;
  }
  const SegmentList& segments = document_->Segments();
  if (segments.Count() == 0 || address >= segments.HighestEnd()) {
    MakeEmpty();
    return false;
  }
  // An address below the first segment starts at that segment's first line.
  address = std::max(address, segments.LowestStart());
  Address start = table_->LineStart(address, &lines_);
  if (start == kNoAddress) start = RegionAtOrAfter(address);
  return Enter(Shown(start), false);
}

bool BBDizaWalk::SetPosition(const DIZA_POS& position) {
  if (position.IsEmpty() || position.address < 0 || table_ == nullptr) {
    MakeEmpty();
    return false;
  }
  Address start = table_->LineStart(position.address, &lines_);
  if (start == kNoAddress) return SetAddress(position.address);
  if (!Enter(Shown(start), false)) return false;
  const std::uint32_t group = DizaLineGroup(position.line);
  std::uint32_t word = position.line;
  // This keeps only the group bits and the 8-bit index, dropping any other bits of a list word.
  if (IsDizaListGroup(group)) word = DizaLineWord(group, DizaLineIndex(word));
  // A stale body word falls back to the set's body line when there is one; any other word falls
  // back to the first line.
  if (!set_.Holds(word)) word = IsDizaBodyGroup(group) && set_.HasBody() ? set_.attributes : set_.FirstWord();
  position_.line = word;
  return true;
}

bool BBDizaWalk::SetFirstLine() {
  if (table_ == nullptr || document_->Segments().Count() == 0) {
    MakeEmpty();
    return false;
  }
  return SetAddress(document_->Segments().LowestStart());
}

bool BBDizaWalk::SetLastLine() {
  if (table_ == nullptr || document_->Segments().Count() == 0) {
    MakeEmpty();
    return false;
  }
  // PrevLineStartOf the highest end gives the listing's last line start, which is entered on its
  // last line.
  return Enter(Shown(PrevLineStartOf(document_->Segments().HighestEnd())), true);
}

// --- moves -------------------------------------------------------------------------

bool BBDizaWalk::Next() {
  if (IsEmpty()) return false;
  std::uint32_t word = 0;
  if (set_.NextWord(position_.line, &word)) {
    position_.line = word;
    return true;
  }
  // After the address's last line comes the next line start; kNoAddress there empties the position
  // and returns false.
  return Enter(NextLineStart(), false);
}

bool BBDizaWalk::Prev() {
  if (IsEmpty()) return false;
  std::uint32_t word = 0;
  if (set_.PrevWord(position_.line, &word)) {
    position_.line = word;
    return true;
  }
  return Enter(PrevLineStart(), true);
}

std::int32_t BBDizaWalk::Down(std::int32_t n) {
  // Negating INT_MIN would overflow, so the maximum is used instead.
  if (n < 0) return Up(n == std::numeric_limits<std::int32_t>::min() ? std::numeric_limits<std::int32_t>::max() : -n);
  std::int32_t steps = 0;
  while (steps < n) {
    const DIZA_POS position = position_;
    // The snapshot is restored after a failed Next, so Down never leaves the walker on the empty
    // position.
    const DizaLineSet set = set_;
    if (!Next()) {
      position_ = position;
      set_ = set;
      break;
    }
    ++steps;
  }
  return steps;
}

std::int32_t BBDizaWalk::Up(std::int32_t n) {
  if (n < 0) return Down(n == std::numeric_limits<std::int32_t>::min() ? std::numeric_limits<std::int32_t>::max() : -n);
  std::int32_t steps = 0;
  while (steps < n) {
    const DIZA_POS position = position_;
    // This snapshot is restored the same way when Prev fails at the top of the listing.
    const DizaLineSet set = set_;
    if (!Prev()) {
      position_ = position;
      set_ = set;
      break;
    }
    ++steps;
  }
  return steps;
}

// --- BDizaWalk -------------------------------------------------------------------

BDizaWalk::BDizaWalk(FileDocument& document)
    : BBDizaWalk(document), markup_(document.MarkupLock()), names_(document.Names().Lock()) {}

// Members are destroyed in reverse order, so the name lock is released before the markup lock.
BDizaWalk::~BDizaWalk() = default;

}  // namespace kv
