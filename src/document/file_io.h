// BFileIO: the one road to the bytes of an opened file.
//
// Open reads the whole file once (small files into memory, large ones mapped
// read-only and private, see platform/mapped_file.h) and closes the
// descriptor, so the file stays free for other programs and every later read
// is a copy from memory. Sizes and offsets are 64-bit: a file of 2 GiB and
// more opens like any other, and a large one opens without being copied.
// The content lives until the object is destroyed; Close releases nothing.
//
// The file name is UTF-16 like every text of the program and is converted to
// UTF-8 for the system. The last error is the errno of the last Open (0 after
// a successful one); ErrorText is the system's text for it.
#pragma once

#include <cstdint>

#include "foundation/strings.h"
#include "platform/mapped_file.h"

namespace kv {

class BFileIO {
 public:
  BFileIO() = default;
  virtual ~BFileIO() = default;
  BFileIO(const BFileIO&) = delete;
  BFileIO& operator=(const BFileIO&) = delete;

  void SetFileName(const StringW& name) { fileName_ = name; }
  const StringW& FileName() const { return fileName_; }

  // Nothing to release: the descriptor was closed by Open.
  virtual void Close() {}
  // Opens and reads the file; false with the size -1 on failure.
  virtual bool Open();
  // Bytes read at Open, -1 before a successful Open.
  virtual std::int64_t Size() const { return content_.Size(); }
  // Copies min(count, Size() - offset) bytes at offset; 0 when offset is
  // negative or at or past the end, or when count is not positive.
  virtual std::int64_t Read(std::int64_t offset, void* buffer, std::int64_t count) const;

  int LastError() const { return lastError_; }
  StringW ErrorText() const;

 private:
  StringW fileName_;
  int lastError_ = 0;
  MappedFile content_;
};

}  // namespace kv
