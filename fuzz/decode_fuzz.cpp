// libFuzzer target over the decoder: Decode, GetText and GetTargets of the
// engine in 16-, 32- and 64-bit code on any bytes.
//
// The input's first byte picks the option word's free bits (bits 0-3) and an
// opening (bits 4-7): none, or the first bytes of a mandatory-prefix, 0F 38,
// 0F 3A, VEX, EVEX or XOP encoding, so the fuzzer reaches the vector rows from
// an empty corpus. The opening and the rest of the input are the instruction
// bytes, copied into a heap block of exactly 25 bytes so that
// AddressSanitizer reports any read past the decoder's limit. The document
// answers every address with a segment, a name for some addresses (also long
// and non-ASCII ones) and the input's bytes, so the name lookup and its
// import-slot rule run too; the text must stay inside its buffer.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "decode/decode_data.h"
#include "decode/decode_engine_ia32.h"
#include "decode/decode_host.h"
#include "decode/targets.h"

namespace {

class FuzzDocument : public kv::DecodeHost {
 public:
  FuzzDocument(const std::uint8_t* bytes, std::size_t size) : bytes_(bytes), size_(size) {}

  int ReadBytes(kv::Address address, void* out, int count) const override {
    // The input stands at 0x1000; every other address is unreadable.
    int n = 0;
    for (; n < count; ++n) {
      const kv::Address at = address + n - 0x1000;
      if (at < 0 || static_cast<std::size_t>(at) >= size_) break;
      static_cast<std::uint8_t*>(out)[n] = bytes_[at];
    }
    return n;
  }
  bool IsInSegment(kv::Address address) const override { return (address & 1) == 0; }
  int NameAt(kv::Address address, char16_t* out, int capacity) const override {
    if (address % 3 != 0) return 0;
    static const std::u16string kLong(600, u'\u00E9');
    const std::u16string name = address % 9 == 0 ? kLong : u"name_\U0001F600";
    const int length = static_cast<int>(name.size());
    const int copied = length < capacity - 1 ? length : capacity - 1;
    std::memcpy(out, name.data(), sizeof(char16_t) * static_cast<std::size_t>(copied));
    out[copied] = 0;
    return copied;
  }

 private:
  const std::uint8_t* bytes_;
  std::size_t size_;
};

struct Opening {
  std::uint8_t length;
  std::uint8_t bytes[4];
};
constexpr Opening kOpenings[16] = {
    {0, {}},
    {2, {0x66, 0x0F}},
    {2, {0xF3, 0x0F}},
    {2, {0xF2, 0x0F}},
    {2, {0x0F, 0x38}},
    {3, {0x66, 0x0F, 0x38}},
    {3, {0x66, 0x0F, 0x3A}},
    {3, {0xF2, 0x0F, 0x38}},
    {1, {0xC5}},
    {2, {0xC4, 0xE2}},
    {2, {0xC4, 0xE3}},
    {2, {0x62, 0xF1}},
    {2, {0x62, 0xF2}},
    {2, {0x62, 0xF3}},
    {2, {0x8F, 0xE8}},
    {2, {0x8F, 0xE9}},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t control = data[0];
  const std::uint32_t options = kv::kStartupDecodeOptions ^
                                ((data[0] & 1) ? kv::kDecodeOptionVxdCalls : 0) ^
                                ((data[0] & 2) ? kv::kDecodeOptionSignedImmediates : 0) ^
                                ((data[0] & 4) ? kv::kDecodeOptionSignedDisplacements : 0) ^
                                ((data[0] & 8) ? kv::kDecodeOptionSmallDecimal : 0);
  kv::DecodeOptions.store(options, std::memory_order_relaxed);
  ++data;
  --size;

  const Opening& opening = kOpenings[control >> 4];
  const std::unique_ptr<std::uint8_t[]> block(new std::uint8_t[kv::kDecodeReadLimit]);
  std::memset(block.get(), 0, kv::kDecodeReadLimit);
  std::memcpy(block.get(), opening.bytes, opening.length);
  const std::size_t room = kv::kDecodeReadLimit - opening.length;
  std::memcpy(block.get() + opening.length, data, size < room ? size : room);

  FuzzDocument document(data, size);
  for (int mode : {16, 32, 64}) {
    kv::DecodeEngineIa32 engine(&document, mode);
    const int length = engine.Decode(0x1000, block.get());
    if (length < 1 || length > kv::kMaxInstructionLength) __builtin_trap();
    const char16_t* text = engine.GetText();
    if (std::char_traits<char16_t>::length(text) >= kv::DecodeEngineIa32::kTextBufferSize) __builtin_trap();
    kv::TARGET_DATA targets;
    if (engine.GetTargets(&targets) > 2) __builtin_trap();
    // The same bytes through the document, and the boundary search over them.
    engine.DecodeAt(0x1000);
    engine.GetText();
    engine.SyncToInstruction(0x1000, 0x1000 + static_cast<kv::Address>(size % 64));
  }
  return 0;
}
