// DizaBodylineCode: a line of a code region, one instruction.
//
// The line decodes through its own clone of the document's decode engine
// (made on first need), so lines never share decoder state. A line start is
// the instruction boundary at or before an address, found by decoding
// forward from the region start or from a short window before the address.
// An instruction that runs past the end of its segment is shown as the bytes
// the segment still holds ("db  E8,10,20").
//
// A walk asks one line object for line after line of its region, so the
// object keeps a window of the document's bytes (read in one read, cut where
// the read stopped at the segment's end) and decodes from a copy of the
// instruction's bytes in it, cleared behind them exactly as a decode that
// reads its own bytes clears them; the line's bytes come from the same
// window. The document's bytes never change, so the window stays true for
// the object's life. The engine reads through the line too: the text of a
// jump or a memory operand looks at the bytes of its target (an import
// thunk takes the name of its slot), and a target inside the window is read
// there instead of through the document (a lock, a segment search and a
// guarded copy from the mapped file each). Without a decode engine (a
// document opened as data, where code regions do not occur) each byte is a
// line of its own shown as "db".
//
// ColorCodeText is the colouring of an instruction text: the mnemonic (and
// the instruction after a rep or lock prefix), numbers, register names, names
// and memory operands, each with its palette index.
#pragma once

#include <memory>
#include <string_view>

#include "decode/decode_engine.h"
#include "listing/diza_line.h"

namespace kv {

class DizaBodylineCode final : public BDizaBodyLine {
 public:
  DizaBodylineCode(FileDocument* document, Address regionStart, std::uint32_t attributes, Address regionEnd);
  ~DizaBodylineCode() override;

  void MakeText() override;
  Address LineStartOf(Address address) override;
  void TextColors(std::uint8_t* out) const override;

 protected:
  std::int64_t UncutLength() override;

 private:
  BDecodeEngine* Engine();

  // The decode of the engine's record at decodedAt_ (kNoAddress: none), so
  // that the length and the text of a line cost one decode.
  std::int32_t DecodeLine();
  // The window's bytes from address on and how many of them hold the
  // document's bytes (the rest reads as 0); null when the window cannot
  // serve count bytes from address as a read of its own would.
  const std::uint8_t* WindowAt(Address address, std::int32_t count, std::int32_t* valid) {
    // Most questions fall well inside the window.
    if (windowStart_ != kNoAddress && address >= windowStart_ && address + count <= windowStart_ + windowValid_) {
      *valid = count;
      return window_.get() + (address - windowStart_);
    }
    return ReadWindow(address, count, valid);
  }
  // WindowAt's other cases: the window's end, or a fresh read.
  const std::uint8_t* ReadWindow(Address address, std::int32_t count, std::int32_t* valid);

  static constexpr std::int32_t kWindowBytes = 4096;

  // The document as the line's engine sees it: reads that the window holds
  // are answered from it.
  class WindowHost final : public DecodeHost {
   public:
    explicit WindowHost(DizaBodylineCode& line) : line_(line) {}
    int ReadBytes(Address address, void* out, int count) const override;
    bool IsInSegment(Address address) const override;
    int NameAt(Address address, char16_t* out, int capacity) const override;
    bool MayHaveNames() const override;

   private:
    DizaBodylineCode& line_;
  };

  WindowHost host_{*this};
  std::unique_ptr<BDecodeEngine> engine_;
  std::unique_ptr<std::uint8_t[]> window_;
  Address windowStart_ = kNoAddress;
  std::int32_t windowValid_ = 0;  // bytes read at windowStart_
  bool windowCut_ = false;        // the read stopped short: nothing follows the valid bytes
  std::uint8_t instruction_[32] = {};
  bool engineTried_ = false;
  Address decodedAt_ = kNoAddress;
  std::int32_t decodedLength_ = 0;
};

// One colour index per unit of text into out (text.size() bytes).
void ColorCodeText(std::u16string_view text, std::uint8_t* out);

// True when word is a register name of the instruction text (segment,
// general, x87, MMX, SSE, AVX, control and debug registers).
bool IsRegisterName(std::u16string_view word);

}  // namespace kv
