// FindHexThread: the hex find.
//
// Prepare compiles the pattern (hex_pattern.h) and sets the byte matcher to
// exact matching; an empty or invalid pattern, or one of wildcards only, ends
// the find at once with no results. Each match becomes a result line at its
// address with the pattern length as the match length and the matched bytes
// as text (two upper-case hexadecimal digits and a space per byte, at most 85
// bytes). After each match the slot's cancel flag is looked at.
#pragma once

#include "scans/find_thread_string.h"
#include "scans/hex_pattern.h"

namespace kv {

class FindHexThread : public BFindThreadString {
 public:
  static constexpr int kTextBytes = 85;

  using BFindThreadString::BFindThreadString;
  ~FindHexThread() override;

 protected:
  bool Prepare() override;
  bool MatchChunkUp(Address address, const std::uint8_t* buffer, std::int32_t length) override;
  bool MatchChunkDown(Address address, const std::uint8_t* buffer, std::int32_t length) override;

 private:
  // Adds the match at offset of the chunk at address; false when cancelled.
  bool Report(Address address, const std::uint8_t* buffer, std::int64_t offset);
};

}  // namespace kv
