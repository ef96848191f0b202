// BFindThreadString: the base of the finds that search the bytes of the
// file (the hex find; a find of strings would be another).
//
// A sub-range is read through the document in chunks of at most 2 MB into
// one buffer, allocated on first use and kept for the find. Consecutive
// chunks overlap by the pattern length - 1, so a match across a chunk border
// is found once: downward each chunk starts pattern length - 1 bytes before
// the end of the last; upward chunks are taken from the end of the sub-range
// and each ends pattern length - 1 bytes after the start of the last.
// MatchChunkDown / MatchChunkUp report the matches of one chunk and return
// false when the find was cancelled. Between chunks the slot's cancel flag is
// looked at too, so a find over a long range without matches stops when
// asked (the cancel address is then where the search stopped).
//
// A segment's long virtual tail (segment_list.h) holds no byte of the file:
// the search stops pattern length - 1 bytes into it, so a match that starts
// in the file bytes and runs into the tail is found, while a section that
// claims a terabyte of zeros is not read through.
#pragma once

#include <cstdint>
#include <memory>

#include "scans/find_byte_matcher.h"
#include "scans/find_thread.h"

namespace kv {

class BFindThreadString : public BFindThread {
 public:
  static constexpr std::int32_t kChunkBytes = 0x200000;

  using BFindThread::BFindThread;
  ~BFindThreadString() override;

 protected:
  bool SearchUp() override;
  bool SearchDown() override;
  virtual bool MatchChunkUp(Address address, const std::uint8_t* buffer, std::int32_t length) = 0;
  virtual bool MatchChunkDown(Address address, const std::uint8_t* buffer, std::int32_t length) = 0;

  FindByteMatcher matcher_;

 private:
  std::uint8_t* Buffer();
  // The end of the sub-range as it is read: cut in a long virtual tail.
  Address ReadEnd();

  std::unique_ptr<std::uint8_t[]> buffer_;
};

}  // namespace kv
