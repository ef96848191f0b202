// DecodeEngineIa32: the engine operations over DecodeIa32, the document's
// bytes, the instruction text and the targets.
#include "decode/decode_engine_ia32.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "decode/ia32_decode.h"
#include "decode/instruction_text.h"
#include "decode/targets.h"

namespace kv {

// Any mode other than 16 or 64 is stored as 32 before the base class keeps it, so mode() reports
// the mode the decoder actually uses.
DecodeEngineIa32::DecodeEngineIa32(DecodeHost* document, std::int32_t mode)
    : BDecodeEngine(document, mode == 16 || mode == 64 ? mode : 32) {
  ClearRecord();
  std::memset(bytes_, 0, sizeof(bytes_));
  text_[0] = 0;
}

// A value-initialized constant is copied in, and then each operand's owner is pointed back at
// record_, because the copied owners would not refer to this record.
void DecodeEngineIa32::ClearRecord() {
  static constexpr DECODE_DATA kCleared{};
  std::memcpy(&record_, &kCleared, sizeof(record_));
  for (OPERAND_DATA& operand : record_.operands) operand.owner = &record_;
}

std::unique_ptr<BDecodeEngine> DecodeEngineIa32::Clone() const {
  return std::make_unique<DecodeEngineIa32>(document_, mode_);
}

std::unique_ptr<BDecodeEngine> DecodeEngineIa32::CloneFor(DecodeHost* host) const {
  return std::make_unique<DecodeEngineIa32>(host, mode_);
}

// The record is filled straight from the caller's bytes, and bytes_ is left as it was, so GetBytes
// still shows the last DecodeAt.
std::int32_t DecodeEngineIa32::Decode(Address address, const std::uint8_t* bytes) {
  return DecodeIa32(record_, mode_, address, bytes, DecodeOptions.load(std::memory_order_relaxed));
}

std::int32_t DecodeEngineIa32::DecodeAt(Address address) {
  ClearRecord();
  const int read = document_ ? document_->ReadBytes(address, bytes_, kMaxInstructionLength) : 0;
  // The clamp keeps a negative or oversized count from the host out of the memset arithmetic; the
  // bytes after the kept ones are zeroed so that the decoder's read slack sees zeros.
  const int kept = std::clamp(read, 0, kMaxInstructionLength);
  std::memset(bytes_ + kept, 0, sizeof(bytes_) - kept);
  if (kept == 0) return 1;
  return Decode(address, bytes_);
}

Address DecodeEngineIa32::SyncToInstruction(Address start, Address target) {
  if (target == start) return target;
  if (target < start) return start;
  // end = target + 15 without overflow; the window holds end - start bytes.
  if (target > std::numeric_limits<Address>::max() - kMaxInstructionLength) return target;
  const Address end = target + kMaxInstructionLength;
  // Example: start 0x1000 and target 0x1200 give end 0x120F, and 0x20F is more than 256, so
  // decoding starts at 0x110F and count is 256.
  if (end - start > kSyncWindow) start = end - kSyncWindow;
  const int count = static_cast<int>(end - start);

  // The extra kByteBufferSize zeros let the last decode read its slack past count.
  std::uint8_t window[kSyncWindow + kByteBufferSize] = {};
  if (document_) document_->ReadBytes(start, window, count);  // unread bytes stay 0
  DECODE_DATA scratch;
  for (Address at = start;;) {
    const Address next = at + DecodeIa32(scratch, mode_, at, window + (at - start),
                                         DecodeOptions.load(std::memory_order_relaxed));
    if (next == target) return target;
    // Each decode advances at least one byte, so the loop ends, returning the start of the
    // instruction that spans target.
    if (next > target) return at;
    at = next;
  }
}

std::int32_t DecodeEngineIa32::GetTargets(TARGET_DATA* out) {
  return ComputeTargets(record_, out);
}

const char16_t* DecodeEngineIa32::GetText() {
  return MakeInstructionTextW(record_, text_, kTextBufferSize, document_);
}

std::u16string_view DecodeEngineIa32::GetTextView() {
  int length = 0;
  const char16_t* text = MakeInstructionTextW(record_, text_, kTextBufferSize, document_, &length);
  return {text, static_cast<std::size_t>(length)};
}

bool DecodeEngineIa32::IsInvalid() const { return EntryMnemonic(record_.entry) == 0; }

}  // namespace kv
