// The walk of the reference scan over one range.
#include "scans/refer_thread.h"

#include <algorithm>
#include <cstring>

#include "decode/decode_data.h"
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
    if (publishBusy_) {
      position = WalkUnitApart(position, unitEnd);
      references_.MergeBetweenUnits(false);
      // A waiting page fill or maker gets the lock before the next unit.
      std::this_thread::yield();
      continue;
    }
    LockGuard markup(document_.MarkupLock());
    position = WalkUnit(position, unitEnd, std::chrono::steady_clock::now() + kUnitTime);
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

// --- ScanAll's units: decoded apart from the lock ---------------------------------

Address ReferThread::WalkUnitApart(Address position, Address unitEnd) {
  {
    LockGuard markup(document_.MarkupLock());
    references_.SetBusy(position, unitEnd);
    if (document_.IsClosing()) return end_;
    // The records kept changing under the decoding (other walks putting call
    // targets there): this unit is walked with the lock held.
    if (staleUnits_ >= kStaleLimit) {
      staleUnits_ = 0;
      return WalkUnit(position, unitEnd, std::chrono::steady_clock::now() + kUnitTime);
    }
    CopyRegions(position, unitEnd, &regions_);
  }
  bool dataRegion = false;
  const Address decoded = DecodeApart(position, unitEnd, &dataRegion);
  pairs_.clear();
  Address stored = position;
  {
    LockGuard markup(document_.MarkupLock());
    if (document_.IsClosing()) return end_;
    // Decoded from the records that stood when the unit began: every record
    // up to the end of the decoded bytes must still be the same.
    CopyRegions(position, decoded + 1, &check_);
    const auto upTo = [decoded](const std::vector<Region>& list) {
      return std::find_if(list.begin(), list.end(), [decoded](const Region& r) { return r.address > decoded; });
    };
    if (!std::equal(check_.cbegin(), upTo(check_), regions_.cbegin(), upTo(regions_))) {
      ++staleUnits_;
      return position;
    }
    staleUnits_ = 0;
    stored = StoreFound(decoded);
    if (stored == decoded && dataRegion) {
      // A region of double words: its lines come from the region table.
      const Address next = table_->NextRecord(decoded);
      const Address regionEnd = next == kNoAddress ? unitEnd : std::min(next, unitEnd);
      stored = WalkUnit(decoded, regionEnd, std::chrono::steady_clock::now() + kUnitTime);
    }
  }
  // The pairs need no markup lock: their sources lie in the busy unit, which
  // no maker changes (or drops pairs of) until the next unit is published.
  // Storing them may fault in fresh pages of the lists, which takes long
  // enough that the interface should not wait for it on the markup lock.
  references_.AddReferences(pairs_);
  return stored;
}

void ReferThread::CopyRegions(Address position, Address until, std::vector<Region>* out) const {
  out->clear();
  std::int32_t i = table_->IndexOfRegion(position);
  if (i < 0) i = 0;
  for (; i < table_->Count(); ++i) {
    const Diza& record = table_->At(i);
    out->push_back(Region{record.address, record.attributes});
    if (record.address >= until) break;
  }
}

Address ReferThread::DecodeApart(Address position, Address unitEnd, bool* dataRegion) {
  found_.clear();
  // The unit's bytes and those of an instruction that starts at its end; as
  // DecodeAt reads them (the bytes past the segment's end are zeros).
  const std::size_t size = static_cast<std::size_t>(unitEnd - position) + kMaxInstructionLength;
  unitBytes_.resize(size);
  const std::int32_t read = document_.ReadBytes(position, unitBytes_.data(), static_cast<std::int32_t>(size));
  const Address valid = position + std::clamp<std::int32_t>(read, 0, static_cast<std::int32_t>(size));
  const Address unitStart = position;
  const bool dwordRule = !baseIsZero_ && codeSize_ == 32;
  const auto deadline = std::chrono::steady_clock::now() + kUnitTime;
  std::uint32_t items = 0;
  std::size_t r = 0;
  while (position < unitEnd) {
    if (document_.IsClosing()) return position;
    while (r + 1 < regions_.size() && regions_[r + 1].address <= position) ++r;
    if (regions_.empty() || regions_[r].address > position) {
      // Before the first record: on at the next one.
      const Address next = regions_.empty() ? kNoAddress : regions_[r].address;
      if (next == kNoAddress || next >= end_) return end_;
      position = next;
      continue;
    }
    const std::uint32_t attributes = regions_[r].attributes;
    const Address nextRegion = r + 1 < regions_.size() ? regions_[r + 1].address : end_;
    const Address regionLimit = std::min(nextRegion, end_);
    const std::uint32_t kind = DizaKind(attributes);
    if (kind == kDizaCode) {
      while (position < regionLimit && position < unitEnd) {
        if (document_.IsClosing()) return position;
        const Address item = position;
        std::uint8_t bytes[32] = {};
        const Address have = std::min<Address>(valid - item, kMaxInstructionLength);
        std::int32_t length = 1;
        if (have > 0) {
          std::memcpy(bytes, unitBytes_.data() + (item - unitStart), static_cast<std::size_t>(have));
          length = decoder_->Decode(item, bytes);
        }
        position = std::min(item + std::max(length, 1), regionLimit);
        bool cut = false;
        if (have > 0 && !decoder_->IsInvalid()) {
          TARGET_DATA targets{};
          const std::int32_t count = decoder_->GetTargets(&targets);
          for (std::int32_t t = 0; t < count && t < 2; ++t) {
            const _TARGET& target = targets.targets[t];
            found_.push_back(Found{item, target.address, position, regionLimit, target.flags});
            // A call ahead in this unit may start a region there: the walk
            // goes on from the records as they stand after it.
            if ((target.flags & kTargetFlagDirectCall) != 0 && target.address > item &&
                target.address < unitEnd && !StartsCode(target.address)) {
              cut = true;
            }
          }
        }
        if (cut) return position;
        if ((++items & 127) == 0 && std::chrono::steady_clock::now() >= deadline) return position;
      }
    } else if (kind == kDizaData && dwordRule && ((attributes & kDizaElementMask) >> kDizaElementShift) == 2) {
      *dataRegion = true;
      return position;
    } else {
      // End marks, dumps, byte lines, strings and other data give no pairs.
      position = nextRegion > position ? regionLimit : end_;
    }
  }
  return position;
}

bool ReferThread::StartsCode(Address address) const {
  const auto at = std::lower_bound(regions_.begin(), regions_.end(), address,
                                   [](const Region& r, Address a) { return r.address < a; });
  return at != regions_.end() && at->address == address && DizaKind(at->attributes) == kDizaCode;
}

Address ReferThread::StoreFound(Address decoded) {
  const auto deadline = std::chrono::steady_clock::now() + kStoreTime;
  pairs_.clear();
  Address resume = decoded;
  for (std::size_t k = 0; k < found_.size();) {
    const Address source = found_[k].source;
    const Address itemEnd = found_[k].itemEnd;
    Address regionLimit = found_[k].regionLimit;
    bool called = false;
    for (; k < found_.size() && found_[k].source == source; ++k) {
      const Found& found = found_[k];
      if (!document_.IsInSpan(found.target)) continue;
      pairs_.push_back(_REFER_PAIR{source, found.target});
      if ((found.flags & kTargetFlagDirectCall) == 0) continue;
      CallTarget(found.target, source, regionLimit);
      called = true;
    }
    // Only the last instruction decoded can be cut by its own call target.
    if (regionLimit < itemEnd) resume = regionLimit;
    // Each call target may move the records after it in the region table:
    // the rest waits for the next hold.
    if (called && k < found_.size() && std::chrono::steady_clock::now() >= deadline) {
      resume = itemEnd;
      break;
    }
  }
  return resume;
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
  addressText_.Format(target);
  AppendAddressDigits(name, addressText_.View());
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
