// FindHexThread: pattern preparation and the matches of one chunk.
#include "scans/find_hex_thread.h"

#include <algorithm>
#include <string_view>

#include "foundation/digits.h"
#include "scans/find_result.h"

namespace kv {

FindHexThread::~FindHexThread() { Join(); }

// Match case on and no code page give exact byte comparison; this fails on a compile error and on
// a pattern of wildcards only.
bool FindHexThread::Prepare() {
  HexPattern pattern;
  if (CompileHexPattern(pattern_, &pattern) != HexPatternStatus::kOk) return false;
  return matcher_.Prepare(pattern, true, false);
}

bool FindHexThread::Report(Address address, const std::uint8_t* buffer, std::int64_t offset) {
  // Three characters per shown byte; no terminator is written, because the view below is given its
  // length.
  char16_t text[kTextBytes * 3 + 1];
  const int shown = std::min(matcher_.Length(), kTextBytes);
  for (int i = 0; i < shown; ++i) {
    const std::uint8_t b = buffer[offset + i];
    // Example: bytes 0x4A 0x0F give "4A 0F ", with a trailing space.
    text[i * 3] = digits::kUpperHex[b >> 4];
    text[i * 3 + 1] = digits::kUpperHex[b & 15];
    text[i * 3 + 2] = u' ';
  }
  const Address at = address + offset;
  // The match length is the whole pattern length even when the text shows only the first 85 bytes.
  result_.AddBytes(at, matcher_.Length(), std::u16string_view(text, static_cast<std::size_t>(shown) * 3));
  return !StopAt(at);
}

bool FindHexThread::MatchChunkDown(Address address, const std::uint8_t* buffer, std::int32_t length) {
  // Restarting at p + 1 reports overlapping matches: the pattern AA AA in the data AA AA AA
  // matches at 0 and at 1.
  for (std::int64_t p = matcher_.FindDown(buffer, length, 0); p >= 0; p = matcher_.FindDown(buffer, length, p + 1)) {
    if (!Report(address, buffer, p)) return false;
  }
  return true;
}

bool FindHexThread::MatchChunkUp(Address address, const std::uint8_t* buffer, std::int32_t length) {
  // The first call, with before = length, finds the highest match; each later call finds the
  // highest match below the previous one.
  for (std::int64_t p = matcher_.FindUp(buffer, length, length); p >= 0; p = matcher_.FindUp(buffer, length, p)) {
    if (!Report(address, buffer, p)) return false;
  }
  return true;
}

}  // namespace kv
