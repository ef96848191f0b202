// BDecodeEngine: the one decoder interface of the program.
//
// Everything that needs instructions (the code maker, the listing lines, the
// boundary search, the reference scan) goes through this interface. An
// engine keeps the result of its last decode inside itself, so engines are
// never shared: the document owns a prototype and each user works on its own
// Clone. The document and the mode (code size in bits: 16, 32 or 64) are
// fixed for the life of an engine.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "decode/decode_host.h"
#include "foundation/types.h"

namespace kv {

struct TARGET_DATA;

class BDecodeEngine {
 public:
  BDecodeEngine(DecodeHost* document, std::int32_t mode) : document_(document), mode_(mode) {}
  virtual ~BDecodeEngine() = default;
  BDecodeEngine(const BDecodeEngine&) = delete;
  BDecodeEngine& operator=(const BDecodeEngine&) = delete;

  // A new engine of the same class, document and mode with a cleared record.
  virtual std::unique_ptr<BDecodeEngine> Clone() const = 0;
  // The same over another host, which must answer as the document does (a
  // cache of its bytes, say) and outlive the engine; null when the class
  // cannot.
  virtual std::unique_ptr<BDecodeEngine> CloneFor(DecodeHost* /*host*/) const { return nullptr; }
  // The instruction boundary at or before target, decoding forward from
  // start, which the caller knows to be a boundary.
  virtual Address SyncToInstruction(Address start, Address target) = 0;
  // Decodes one instruction from bytes as if it stood at address; bytes must
  // allow 25 bytes to be read. Returns the length, 1 to 15.
  virtual std::int32_t Decode(Address address, const std::uint8_t* bytes) = 0;
  // Reads up to 15 bytes at address from the document and decodes them;
  // returns 1 with a cleared record when nothing can be read.
  virtual std::int32_t DecodeAt(Address address) = 0;
  // The bytes of the last DecodeAt; the instruction is the first length bytes.
  virtual const std::uint8_t* GetBytes() const = 0;
  // The branch and reference targets of the last decode; count 0 to 2.
  virtual std::int32_t GetTargets(TARGET_DATA* out) = 0;
  // The text of the last decode; valid until the next GetText.
  virtual const char16_t* GetText() = 0;
  // GetText with its length.
  virtual std::u16string_view GetTextView() { return GetText(); }
  // True when the last decode found no instruction.
  virtual bool IsInvalid() const = 0;

  DecodeHost* document() const { return document_; }
  std::int32_t mode() const { return mode_; }

 protected:
  DecodeHost* document_;
  std::int32_t mode_;
};

}  // namespace kv
