// OffsetCache: the dump pane's window on the file by offset.
//
// A buffer of 256 KiB, allocated once, holds the file bytes from start; a
// byte outside it refills the buffer so that the requested byte lies a third
// into it (start = offset - 87381), moved back when the window would pass the
// file's end and never below 0. Reads go through the document's
// ReadFileBytes, so they see the file as it was opened.
#pragma once

#include <cstdint>
#include <memory>

namespace kv {

class FileDocument;

class OffsetCache {
 public:
  static constexpr std::int32_t kBufferSize = 262144;
  static constexpr std::int64_t kLead = 87381;

  explicit OffsetCache(const FileDocument& document);

  // The byte at file offset; 0 for a negative offset or one at or past the
  // end of the file.
  std::uint8_t ByteAt(std::int64_t offset);

  std::int64_t Start() const { return start_; }
  std::int32_t Valid() const { return valid_; }

 private:
  void Refill(std::int64_t offset, std::int64_t fileSize);

  const FileDocument& document_;
  std::unique_ptr<std::uint8_t[]> buffer_;
  std::int64_t start_ = 0;
  std::int32_t valid_ = 0;
};

}  // namespace kv
