// FileDocument: the address space (segments, reads by address) and the
// annotations that need the document (collapse checks, ClearRange, GoTo).
#include <algorithm>
#include <cstring>
#include <limits>

#include "document/file_document.h"
#include "document/messages.h"

namespace kv {

// --- file access ---------------------------------------------------------

std::int64_t FileDocument::FileSize() const { return file_ != nullptr ? file_->Size() : -1; }

// Reads count bytes at a file offset and always fills the whole buffer, zeroing whatever the file
// cannot supply; it returns the bytes actually read. For example, with a 100-byte file, offset 90
// and count 16, 10 bytes are read and the last 6 are zeroed.
std::int32_t FileDocument::ReadFileBytes(std::int64_t offset, void* buffer, std::int32_t count) const {
  if (buffer == nullptr || count <= 0) return 0;
  // No lock: the file's bytes are read into memory or mapped at open and
  // never change, and a read keeps no position, so reads run side by side.
  std::int64_t got = 0;
  // A negative offset or a missing file reads nothing, so the whole buffer is zeroed; a negative
  // Read result counts as 0.
  if (offset >= 0 && file_ != nullptr) got = std::max<std::int64_t>(file_->Read(offset, buffer, count), 0);
  std::memset(static_cast<std::uint8_t*>(buffer) + got, 0, static_cast<std::size_t>(count - got));
  return static_cast<std::int32_t>(got);
}

// Reads count bytes at an address, all within one segment: first the part backed by the file, then
// the virtual part supplied by the main parser. Returns the bytes delivered, or 0 when no segment
// holds the address.
int FileDocument::ReadBytes(Address address, void* out, int count) const {
  if (out == nullptr || count <= 0) return 0;
  auto* buffer = static_cast<std::uint8_t*>(out);
  Address start;
  std::int64_t offset;
  std::int64_t fileSize;
  std::int64_t size;
  {
    LockGuard markup(markupLock_);
    const KSegment* segment = segments_.FindSegment(address);
    if (segment == nullptr) return 0;
    start = segment->Start();
    offset = segment->Offset();
    fileSize = segment->FileSize();
    size = segment->Size();
  }
  // Segments never move, so the copies stay true after the lock is left.
  const std::int64_t into = address - start;
  std::int32_t delivered = 0;
  // For example, take a segment at 0x1000 with a file size of 0x100 and a size of 0x200. Reading
  // 0x20 at 0x10F0 copies 0x10 bytes from file offset offset+0xF0, then asks the main parser for
  // 0x10 virtual bytes at 0x1100. When into is past fileSize, the whole read is virtual.
  if (into <= fileSize) {
    const auto n = static_cast<std::int32_t>(std::min<std::int64_t>(count, fileSize - into));
    if (n > 0) {
      const std::int32_t got = ReadFileBytes(offset + into, buffer, n);
      // A short file read ends the call at once; the virtual part is not tried.
      if (got < n) return got;
      delivered = n;
    }
  }
  if (delivered == count) return count;

  // The rest lies in the virtual part of the same segment: a read stops at
  // its segment's end even when the next segment follows without a gap.
  const std::int64_t rest = into + delivered;
  // m is bounded by the segment's size, so a read near a segment's end returns fewer than count
  // bytes.
  const auto m = static_cast<std::int32_t>(std::min<std::int64_t>(count - delivered, size - rest));
  if (m <= 0 || parsers_[0] == nullptr || record_ == nullptr) return delivered;
  // Virtual reads go through the main parser one at a time, under fileReadLock_.
  LockGuard guard(fileReadLock_);
  const std::int32_t supplied = parsers_[0]->ReadVirtual(*record_, start + rest, buffer + delivered, m);
  // The parser's answer is clamped to 0..m, so a negative or too-large value cannot misreport the
  // count.
  return delivered + std::clamp<std::int32_t>(supplied, 0, m);
}

// Always little-endian, whatever the data order option; bytes that are not read stay 0. For
// example, bytes 0x34 0x12 give 0x1234.
std::uint16_t FileDocument::ReadWord(Address address) const {
  std::uint8_t bytes[2] = {};
  ReadBytes(address, bytes, 2);
  return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
}

// Little-endian as in ReadWord: bytes 0x78 0x56 0x34 0x12 give 0x12345678.
std::uint32_t FileDocument::ReadDword(Address address) const {
  std::uint8_t bytes[4] = {};
  ReadBytes(address, bytes, 4);
  return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
         static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

// --- segments ------------------------------------------------------------

bool FileDocument::AddSegment(std::int32_t codeSize, Address start, std::int64_t offset, std::int64_t fileSize,
                              std::int64_t virtualSize) {
  // Runs under the markup lock. A code segment is refused for a record without code, and each
  // refusal from the segment list gets its own log line and returns false.
  LockGuard markup(markupLock_);
  const AddressText text = TextOf(start);
  if (codeSize != 0 && record_ != nullptr && record_->CodeSize() == 0) {
    LogError(u"Illegal code segment %s for data file", text.Text());
    return false;
  }
  const KSegment* added = nullptr;
  switch (segments_.Add(codeSize, start, offset, fileSize, virtualSize, FileSize(), &added)) {
    case SegmentRefusal::kNone:
      break;
    case SegmentRefusal::kSizeIllegal:
      LogError(u"Segment %s size is illegal", text.Text());
      return false;
    case SegmentRefusal::kOutFile:
      LogError(u"Segment %s out file", text.Text());
      return false;
    case SegmentRefusal::kInside:
      LogError(u"Segment %s inside segment", text.Text());
      return false;
    case SegmentRefusal::kAddressIllegal:
      LogError(u"Segment %s address is illegal", text.Text());
      return false;
  }
  // The region table learns of the new segment while the markup lock is still held.
  if (regions_ != nullptr) regions_->OnSegmentAdded(*added);

  // Bit 1 is always set, and the other bits are added on top. A first segment that also widens
  // addresses sends 1 | kSegmentsWidthGrew | kSegmentsFirst.
  std::uint64_t bits = 1;
  const int width = kv::AddressWidth(segments_.HighestEnd());
  // The address width only grows; a segment ending lower never narrows it.
  if (width > AddressWidth()) {
    addressWidth_.store(width, std::memory_order_release);
    bits |= kSegmentsWidthGrew;
  }
  if (segments_.Count() == 1) bits |= kSegmentsFirst;
  DeliverToWindow(Message{kMsgSegments, bits, PointerParam(this)}, Route::kWindow);
  return true;
}

bool FileDocument::SetSegmentName(Address address, const char16_t* name) {
  LockGuard markup(markupLock_);
  KSegment* segment = segments_.FindSegment(address);
  // A name is set only at a segment's exact start address; an address inside a segment is refused
  // and logged.
  if (segment == nullptr || segment->Start() != address) {
    Log(u"No segment %s found for name '%s'", TextOf(address).Text(), name != nullptr ? name : u"");
    return false;
  }
  segment->SetName(name);
  return true;
}

// This and the lookups below forward to the segment list under the markup lock.
std::int32_t FileDocument::SegmentCount() const {
  LockGuard markup(markupLock_);
  return segments_.Count();
}

const KSegment* FileDocument::FindSegment(Address address) const {
  LockGuard markup(markupLock_);
  return segments_.FindSegment(address);
}

std::int32_t FileDocument::SegmentIndex(Address address) const {
  LockGuard markup(markupLock_);
  return segments_.SegmentIndex(address);
}

const KSegment* FileDocument::SegmentAt(std::int32_t i) const {
  LockGuard markup(markupLock_);
  return segments_.SegmentAt(i);
}

std::int64_t FileDocument::AddressToOffset(Address address) const {
  LockGuard markup(markupLock_);
  return segments_.AddressToOffset(address);
}

Address FileDocument::OffsetToAddress(std::int64_t offset) const {
  LockGuard markup(markupLock_);
  return segments_.OffsetToAddress(offset);
}

std::int64_t FileDocument::FileBytesFrom(Address address) const {
  LockGuard markup(markupLock_);
  return segments_.FileBytesFrom(address);
}

std::int64_t FileDocument::BytesToEnd(Address address) const {
  LockGuard markup(markupLock_);
  return segments_.BytesToEnd(address);
}

bool FileDocument::SameSegment(Address a, Address b) const {
  LockGuard markup(markupLock_);
  return segments_.SameSegment(a, b);
}

bool FileDocument::IsInSpan(Address address) const {
  LockGuard markup(markupLock_);
  return segments_.IsInSpan(address);
}

Address FileDocument::MoveAddress(Address address, std::int64_t delta) const {
  LockGuard markup(markupLock_);
  return segments_.MoveAddress(address, delta);
}

std::int64_t FileDocument::Distance(Address from, Address to) const {
  LockGuard markup(markupLock_);
  return segments_.Distance(from, to);
}

bool FileDocument::CheckAddress(Address address) {
  LockGuard markup(markupLock_);
  if (segments_.FindSegment(address) != nullptr) return true;
  Log(u"Address %s not found", TextOf(address).Text());
  return false;
}

bool FileDocument::GoToAddress(Address address) {
  if (!CheckAddress(address)) return false;
  // The 64-bit address is split across the two message params, for example 0x100002000 gives 1 and
  // 0x2000.
  const auto bits = static_cast<std::uint64_t>(address);
  DeliverToWindow(Message{kMsgGoToAddress, bits >> 32, static_cast<std::intptr_t>(bits & 0xFFFFFFFFu)},
                  Route::kListing);
  return true;
}

// Opens the collapses around the position and asks the window to show it, both under the markup
// lock. The current-line notice is sent after the lock is left, with the window's result, or 0
// without a window.
void FileDocument::GoTo(const DIZA_POS& position) {
  std::intptr_t listing = 0;
  {
    LockGuard markup(markupLock_);
    collapses_.OpenAround(position.address);
    if (DocumentWindow* window = window_) listing = window->ShowPosition(position);
  }
  Notify(kMsgCurrentLine, 0, listing);
}

// --- collapses and ClearRange --------------------------------------------

bool FileDocument::AddCollapse(Address start, std::int64_t size, bool closed) {
  LockGuard markup(markupLock_);
  const AddressText top = TextOf(start);
  // The range is [start, start + size); a zero or negative size is refused.
  if (size <= 0) {
    Log(u"Collapse %s size is illegal", top.Text());
    return false;
  }
  if (collapses_.HasCollapseAt(start)) {
    Log(u"Collapse %s is already", top.Text());
    return false;
  }
  // Guards start + size against overflow: end is pinned to the maximum and the collapse is
  // refused. Otherwise, for example, start 0x1000 with size 0x20 gives end 0x1020, and 0x101F must
  // lie in start's segment.
  const bool fits = size <= std::numeric_limits<Address>::max() - start;
  const Address end = fits ? start + size : std::numeric_limits<Address>::max();
  const AddressText bottom = TextOf(end);
  if (!fits || !segments_.SameSegment(start, end - 1)) {
    Log(u"Collapse [%s %s] out the same segment", top.Text(), bottom.Text());
    return false;
  }
  // Without a region table every address counts as a line start.
  if (regions_ != nullptr && !regions_->IsLineStart(start)) {
    Log(u"Collapse %s illegal top address", top.Text());
    return false;
  }
  // The end must also be a line start, so a collapse covers whole lines.
  if (regions_ != nullptr && !regions_->IsLineStart(end)) {
    Log(u"Collapse %s illegel bottom address %s", top.Text(), bottom.Text());
    return false;
  }
  if (!collapses_.InsertCollapse(start, end)) {
    Log(u"Collapse %s failed", top.Text());
    return false;
  }
  // A closed collapse is inserted open and then closed.
  if (closed) collapses_.Close(start);
  return true;
}

// Drops the collapses, bookmarks, references and line-find results in the range, all under the
// markup lock. The window hears of bookmark changes only when at least one bookmark was removed.
void FileDocument::ClearRange(Address start, Address end) {
  LockGuard markup(markupLock_);
  collapses_.RemoveCollapses(start, end);
  if (bookmarks_.RemoveBookmarks(start, end) > 0) {
    WithWindow([](DocumentWindow& window) { window.BookmarksChanged(); });
  }
  if (references_ != nullptr) references_->RemoveRange(start, end);
  if (findResults_ != nullptr) {
    for (std::int32_t slot = 0; slot < 2; ++slot) {
      // Only a find slot doing a line find has results to trim.
      if (finds_[slot].lineFind.load()) findResults_->RemoveRange(slot, start, end);
    }
  }
}

}  // namespace kv

namespace kv {

// Points the journal of each markup store at the same listener under the markup lock; the region
// table and the string scan are skipped when absent.
void FileDocument::AttachJournal(MarkupJournal* journal) {
  LockGuard markup(markupLock_);
  if (regions_ != nullptr) regions_->AttachJournal(journal);
  names_.Journal().Attach(journal);
  lineComments_.Journal().Attach(journal);
  onlineComments_.Journal().Attach(journal);
  collapses_.Journal().Attach(journal);
  bookmarks_.Journal().Attach(journal);
  backHistory_.Journal().Attach(journal);
  if (stringScan_ != nullptr) stringScan_->AttachJournal(journal);
}

}  // namespace kv
