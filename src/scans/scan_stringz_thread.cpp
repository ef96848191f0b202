// The string scan: the passes, the hits and the found-strings list.
#include "scans/scan_stringz_thread.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "document/file_document.h"
#include "document/messages.h"
#include "document/parse_record.h"
#include "scans/string_tables.h"

namespace kv {
namespace {

// Character i is byte i; kWidth 1 makes a character index its own byte offset.
struct ByteReader {
  const std::uint8_t* data;
  std::uint16_t operator[](std::int64_t i) const { return data[i]; }
  static bool Valid(std::uint16_t c) { return IsStringByte(static_cast<std::uint8_t>(c)); }
  static constexpr std::int64_t kWidth = 1;
};

// Character i is the little-endian unit at bytes 2i and 2i+1 (bytes 41 00 give 0x0041), read a
// byte at a time so any alignment works; kWidth 2 turns a unit index back into a byte offset.
struct UnitReader {
  const std::uint8_t* data;
  std::uint16_t operator[](std::int64_t i) const {
    const std::uint8_t* p = data + 2 * i;
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
  }
  static bool Valid(std::uint16_t c) { return IsStringUnit(c); }
  static constexpr std::int64_t kWidth = 2;
};

// The backward sweep over n characters. A run of text counted back from p is
// a string when it is long enough; then the walk skips back to the next zero,
// dropping whatever lies between a non-zero stop character and that zero.
template <typename Reader>
std::int32_t Sweep(Reader data, std::int64_t n, std::int32_t minLength, TChunk<SCAN_STRINGZ>& hits) {
  hits.Reset();
  if (n < 2 || n - 1 < minLength) return 0;
  std::int64_t p = n - 1;
  std::int32_t terminated = 0;
  for (;;) {
    // Example with minLength 8 over twelve bytes A to I, 0, J, K: the run from p = 11 is K, J (k =
    // 2, too short); the skip passes the zero and leaves p = 8 with terminated 1; the next run is
    // A to I (k = 9), a hit at offset 0 with length 10.
    const std::int64_t top = p;
    while (p >= 0 && Reader::Valid(data[p])) --p;
    const std::int64_t k = top - p;
    if (k >= minLength) {
      // A run longer than a length field holds is cut at its end.
      const std::int64_t length = std::min<std::int64_t>(k + terminated, 0x0FFFFFFF);
      // Hits come out in descending offset order because the walk starts at the end of the data.
      hits.Append({(p + 1) * Reader::kWidth, static_cast<std::int32_t>(length), 0});
    }
    // Skips the stop character and everything before it up to and including the next zero, so a
    // run whose stop is not a zero is never a hit.
    for (;;) {
      if (p < 0) return hits.Count();
      if (p == 0) break;
      const std::uint16_t c = data[p];
      --p;
      if (c == 0) break;
    }
    if (p < minLength) return hits.Count();
    // Every later run ends right before a zero, which its length counts.
    terminated = 1;
  }
}

}  // namespace

ScanStringzThread::ScanStringzThread(FileDocument& document) : document_(document) {}

// Joins the thread so that Run never outlives the members it uses.
ScanStringzThread::~ScanStringzThread() { Join(); }

std::unique_ptr<DocumentStringScan> ScanStringzThread::Make(FileDocument& document) {
  return std::make_unique<ScanStringzThread>(document);
}

ScanStringzThread* ScanStringzThread::Of(const FileDocument& document) {
  return dynamic_cast<ScanStringzThread*>(document.StringScan());
}

void ScanStringzThread::StartScan() {
  if (!Start()) document_.LogError(u"Scan stringz cannot start.");
}

std::int32_t ScanStringzThread::ScanBytes(const std::uint8_t* data, std::int64_t n) {
  hitCount_ = Sweep(ByteReader{data}, n, kMinLength, hits_);
  return hitCount_;
}

std::int32_t ScanStringzThread::ScanUnits(const std::uint8_t* data, std::int64_t n) {
  hitCount_ = Sweep(UnitReader{data}, n / 2, kMinLength, hits_);
  return hitCount_;
}

bool ScanStringzThread::AddHits(Address segmentAddress, std::int32_t type) {
  if (document_.IsClosing()) return false;
  // Walking the hits from last to first turns the sweep's descending offsets into ascending
  // addresses; 600 hits go in as 599 to 344, 343 to 88 and 87 to 0, each batch under its own hold
  // of the lock.
  for (std::int32_t i = hits_.Count() - 1; i >= 0;) {
    // A batch at a time: the strings pane reads the list in between.
    LockGuard guard(document_.StringsLock());
    MarkupJournal* journal = journal_.Listener();
    for (const std::int32_t stop = std::max(i - kHitsPerLock, -1); i > stop; --i) {
      const SCAN_STRINGZ& hit = hits_.At(i);
      const std::uint32_t lengthType =
          (static_cast<std::uint32_t>(hit.length) & 0x0FFFFFFF) | (static_cast<std::uint32_t>(type) << 28);
      bool added = false;
      strings_.AddUnique({segmentAddress + hit.offset, lengthType, 0}, &added);
      // Only a string actually inserted is reported; an address already holding one sends nothing
      // to the journal.
      if (added && journal != nullptr) {
        journal->OnMarkupChange({MarkupKind::kString, MarkupOp::kSet, segmentAddress + hit.offset, kNoAddress, lengthType});
      }
    }
  }
  // Closing is checked only before the first batch and after the last, so a pass already being
  // entered finishes.
  return !document_.IsClosing();
}

void ScanStringzThread::AddString(Address address, std::int32_t length, std::int32_t type) {
  if (address < 0 || length <= 0) return;
  const std::uint32_t lengthType =
      (static_cast<std::uint32_t>(length) & 0x0FFFFFFF) | (static_cast<std::uint32_t>(type & 15) << 28);
  LockGuard guard(document_.StringsLock());
  bool added = false;
  strings_.AddUnique({address, lengthType, 0}, &added);
  if (added) journal_.Report({MarkupKind::kString, MarkupOp::kSet, address, kNoAddress, lengthType});
}

void ScanStringzThread::ClearStrings() {
  LockGuard guard(document_.StringsLock());
  strings_.Reset();
  journal_.Report({MarkupKind::kString, MarkupOp::kClear});
}

bool ScanStringzThread::RemoveString(Address address) {
  LockGuard guard(document_.StringsLock());
  const std::int32_t at = strings_.FindScattered(address);
  if (at < 0) return false;
  // The length and type are read before the erase because the removal report carries them.
  const std::uint32_t lengthType = strings_.At(at).lengthType;
  strings_.Erase(at, 1);
  journal_.Report({MarkupKind::kString, MarkupOp::kRemove, address, kNoAddress, lengthType});
  return true;
}

std::int32_t ScanStringzThread::Count() const {
  LockGuard guard(document_.StringsLock());
  return strings_.Count();
}

// Each call locks on its own, so a count taken earlier may be stale; an index that has fallen out
// of range returns false.
bool ScanStringzThread::StringAt(std::int32_t i, STRINGZ_DATA* out) const {
  LockGuard guard(document_.StringsLock());
  if (i < 0 || i >= strings_.Count()) return false;
  *out = strings_.At(i);
  return true;
}

void ScanStringzThread::Run() {
  timer_.Start();
  document_.Notify(kMsgStringScan, 1, 0);
  const std::int32_t option = document_.GetOptions().File.StringCodepage.Index();
  codepage_ = static_cast<std::uint16_t>(option);
  // Code page option 1 marks 8-bit hits as OEM strings, any other option as ANSI.
  const std::int32_t ansiType = option == 1 ? kStringzOem : kStringzAnsi;
  // Without a parse record the flags are 0 and no pass runs on any segment.
  const std::uint32_t flags = document_.Record() != nullptr ? document_.Record()->Flags() : 0;
  std::vector<std::uint8_t> bytes;
  bool going = !document_.IsClosing();
  for (std::int32_t s = 0; going && s < document_.SegmentCount(); ++s) {
    const KSegment* segment = document_.SegmentAt(s);
    if (segment == nullptr || document_.File() == nullptr || segment->FileSize() <= 0) continue;
    try {
      // One buffer is reused across segments, resized to each segment's file size; a segment that
      // cannot get it is logged and skipped.
      bytes.resize(static_cast<std::size_t>(segment->FileSize()));
    } catch (const std::bad_alloc&) {
      document_.LogError(u"Scan stringz: not enough memory for segment %s.", document_.TextOf(segment->Start()).Text());
      continue;
    }
    const std::int64_t n = document_.File()->Read(segment->Offset(), bytes.data(), segment->FileSize());
    if (n <= 0) continue;
    if ((flags & kFileFlagAscii) != 0) {
      ScanBytes(bytes.data(), n);
      going = AddHits(segment->Start(), ansiType);
    }
    if (going && (flags & kFileFlagWideEven) != 0) {
      ScanUnits(bytes.data(), n);
      going = AddHits(segment->Start(), kStringzUtf16);
    }
    if (going && (flags & kFileFlagWideOdd) != 0) {
      // The odd pass starts one byte in, so offsets count from segment start + 1: a unit at bytes
      // 5 and 6 is unit 2, offset 4, address start + 5.
      ScanUnits(bytes.data() + 1, n - 1);
      going = AddHits(segment->Start() + 1, kStringzUtf16);
    }
  }
  // The finish line and the end notification follow even when closing cut the scan short.
  hits_.Reset();
  timer_.Stop();
  document_.Log(u"Scan stringz is finished in %s", timer_.Text());
  document_.GetLog().ShowLastLine();
  document_.Notify(kMsgStringScan, 0, 0);
}

}  // namespace kv
