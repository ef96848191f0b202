// DecodeEngineIa32: the decode engine of 16-, 32- and 64-bit x86 code.
//
// It holds the record of its last decode, the byte buffer that DecodeAt
// fills (up to 15 instruction bytes, cleared behind them so that the read
// slack of a decode never sees stale bytes) and the wide text buffer that
// GetText fills. Decode works on the caller's buffer without copying.
#pragma once

#include <cstdint>
#include <memory>

#include "decode/decode_data.h"
#include "decode/decode_engine.h"

namespace kv {

class DecodeEngineIa32 final : public BDecodeEngine {
 public:
  // The byte buffer: 15 instruction bytes and the slack a decode may read.
  static constexpr int kByteBufferSize = 32;
  static constexpr int kTextBufferSize = 2048;
  // SyncToInstruction never looks further back than this before its target.
  static constexpr int kSyncWindow = 256;

  // mode: 16, 32 or 64; other values decode as 32-bit code.
  DecodeEngineIa32(DecodeHost* document, std::int32_t mode);

  std::unique_ptr<BDecodeEngine> Clone() const override;
  std::unique_ptr<BDecodeEngine> CloneFor(DecodeHost* host) const override;
  Address SyncToInstruction(Address start, Address target) override;
  std::int32_t Decode(Address address, const std::uint8_t* bytes) override;
  std::int32_t DecodeAt(Address address) override;
  const std::uint8_t* GetBytes() const override { return bytes_; }
  std::int32_t GetTargets(TARGET_DATA* out) override;
  const char16_t* GetText() override;
  std::u16string_view GetTextView() override;
  bool IsInvalid() const override;

  // The record of the last decode.
  const DECODE_DATA& record() const { return record_; }

 private:
  void ClearRecord();

  DECODE_DATA record_;
  std::uint8_t bytes_[kByteBufferSize];
  char16_t text_[kTextBufferSize];
};

static_assert(DecodeEngineIa32::kByteBufferSize >= kDecodeReadLimit);

}  // namespace kv
