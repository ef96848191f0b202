/*
 * ByteAt serves bytes from the buffer and calls Refill only when the offset lies outside [start_,
 * start_ + valid_).
 */
#include "document/offset_cache.h"

#include "document/file_document.h"

namespace kv {

OffsetCache::OffsetCache(const FileDocument& document)
    : document_(document), buffer_(new std::uint8_t[kBufferSize]) {}

std::uint8_t OffsetCache::ByteAt(std::int64_t offset) {
  const std::int64_t fileSize = document_.FileSize();
  if (offset < 0 || offset >= fileSize) return 0;
  if (offset < start_ || offset - start_ >= valid_) Refill(offset, fileSize);
  // A short read can still leave the byte outside valid_, and then it reads as 0.
  if (offset < start_ || offset - start_ >= valid_) return 0;
  return buffer_[static_cast<std::size_t>(offset - start_)];
}

void OffsetCache::Refill(std::int64_t offset, std::int64_t fileSize) {
  // For a file of 1,000,000 bytes and offset 999,990, start 912,609 is clamped to 737,856; in a
  // 100,000-byte file it drops below 0 and becomes 0.
  std::int64_t start = offset - kLead;
  if (start > fileSize - kBufferSize) start = fileSize - kBufferSize;
  if (start < 0) start = 0;
  start_ = start;
  valid_ = document_.ReadFileBytes(start, buffer_.get(), kBufferSize);
}

}  // namespace kv
