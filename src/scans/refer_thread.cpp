// The walk of the reference scan over one range.
#include "scans/refer_thread.h"

#include <algorithm>

#include "decode/decode_engine.h"
#include "decode/targets.h"
#include "document/file_document.h"
#include "document/messages.h"
#include "document/parse_record.h"
#include "listing/diza.h"
#include "scans/refer_scan.h"

namespace kv {

ReferThread::ReferThread(ReferScan& references, Address start, Address end, bool publishBusy)
    : document_(references.Document()),
      references_(references),
      names_(references.Document().Names()),
      addressText_(references.Document().AddressWidth()),
      start_(start),
      end_(end),
      publishBusy_(publishBusy) {
  if (const ParseRecord* record = document_.Record()) {
    baseIsZero_ = record->BaseAddress() == 0;
    codeSize_ = record->CodeSize();
  }
}

ReferThread::~ReferThread() { Join(); }

void ReferThread::Run() {
  table_ = DizaTable::Of(document_);
  if (document_.Decoder() == nullptr || table_ == nullptr || start_ >= end_) return;
  decoder_ = document_.Decoder()->Clone();
  document_.Notify(kMsgReferScan, 1, 0);
  Address position = start_;
  while (position < end_ && !document_.IsClosing()) {
    const Address unitEnd = std::min(end_, position + kUnitBytes);
    {
      LockGuard markup(document_.MarkupLock());
      if (publishBusy_) references_.SetBusy(position, unitEnd);
      position = WalkUnit(position, unitEnd, std::chrono::steady_clock::now() + kUnitTime);
    }
    if (publishBusy_) {
      references_.MergeBetweenUnits(false);
      // A waiting page fill or maker gets the lock before the next unit.
      std::this_thread::yield();
    }
  }
  if (publishBusy_) references_.SetBusy(0, 0);
  document_.Notify(kMsgReferScan, 0, 0);
  decoder_.reset();
  buffer_ = {};
}

Address ReferThread::WalkUnit(Address position, Address unitEnd, std::chrono::steady_clock::time_point deadline) {
  const bool dwordRule = !baseIsZero_ && codeSize_ == 32;
  std::uint32_t items = 0;
  while (position < unitEnd) {
    if (document_.IsClosing()) return end_;
    const std::int32_t i = table_->IndexOfRegion(position);
    if (i < 0) {
      const Address next = table_->NextRecord(position);
      if (next == kNoAddress || next >= end_) return end_;
      position = next;
      continue;
    }
    const std::uint32_t attributes = table_->At(i).attributes;
    const Address nextRegion = i + 1 < table_->Count() ? table_->At(i + 1).address : end_;
    Address regionLimit = std::min(nextRegion, end_);
    const std::uint32_t kind = DizaKind(attributes);
    if (kind == kDizaCode) {
      while (position < regionLimit && position < unitEnd && !document_.IsClosing()) {
        const Address item = position;
        const std::int32_t length = decoder_->DecodeAt(item);
        CodeItem(item, regionLimit);
        position = std::min(item + std::max(length, 1), regionLimit);
        if ((++items & 127) == 0 && std::chrono::steady_clock::now() >= deadline) return position;
      }
    } else if (kind == kDizaData && dwordRule && ((attributes & kDizaElementMask) >> kDizaElementShift) == 2) {
      while (position < regionLimit && position < unitEnd && !document_.IsClosing()) {
        std::int64_t length = table_->LineLength(position);
        if (length <= 0) length = regionLimit - position;
        length = std::min(length, regionLimit - position);
        DataItem(position, length);
        position += length;
      }
    } else {
      // End marks, dumps, byte lines, strings and other data give no pairs.
      position = nextRegion > position ? regionLimit : end_;
    }
  }
  return position;
}

void ReferThread::CodeItem(Address address, Address& regionLimit) {
  if (decoder_->IsInvalid()) return;
  TARGET_DATA targets{};
  const std::int32_t count = decoder_->GetTargets(&targets);
  for (std::int32_t t = 0; t < count && t < 2; ++t) {
    const _TARGET& target = targets.targets[t];
    if (!document_.IsInSpan(target.address)) continue;
    references_.AddReference(address, target.address);
    if ((target.flags & kTargetFlagDirectCall) != 0) CallTarget(target.address, address, regionLimit);
  }
}

void ReferThread::CallTarget(Address target, Address position, Address& regionLimit) {
  const std::int32_t at = table_->Find(target);
  // A code region that starts at the target already keeps its record (and
  // its region-break flag).
  if (at < 0 || DizaKind(table_->At(at).attributes) != kDizaCode) {
    table_->Put(target, table_->CodeRecord());
    // A new region start ahead in the region being walked cuts it there.
    if (target > position && target < regionLimit && table_->Find(target) >= 0) regionLimit = target;
  }
  // A target that has a name already (a parser's symbol, the user's own
  // name) keeps it in front: an automatic name added after it would be the
  // newest and so the one every operand shows.
  if (names_.NameCountAt(target) > 0) return;
  StringW name = u"fn_";
  name += addressText_.Format(target);
  if (names_.AddName(target, name.c_str(), kNameKindFunction)) {
    ++namesAdded_;
    const std::int32_t count = document_.CountAutomaticName();
    if (count % kNamesPerRepaint == 0) document_.Notify(kMsgNamesAdded, static_cast<std::uint64_t>(count), 0);
  }
}

void ReferThread::DataItem(Address address, std::int64_t length) {
  if (length < 4) return;
  const std::size_t need = static_cast<std::size_t>((length + 4095) / 4096 * 4096);
  if (buffer_.size() < need) buffer_.resize(need);
  const std::int32_t read =
      document_.ReadBytes(address, buffer_.data(), static_cast<std::int32_t>(std::min<std::int64_t>(length, 1 << 30)));
  for (std::int32_t k = 0; k + 4 <= read; k += 4) {
    const std::uint8_t* p = buffer_.data() + k;
    const Address value = static_cast<Address>(static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
                                               static_cast<std::uint32_t>(p[2]) << 16 |
                                               static_cast<std::uint32_t>(p[3]) << 24);
    if (document_.IsInSpan(value)) references_.AddReference(address + k, value);
  }
}

}  // namespace kv
