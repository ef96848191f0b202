// The content of a file, read once.
//
// Open takes a UTF-8 path, checks with fstat that it names a regular file,
// and then either reads the whole file into memory (files below the mapping
// threshold) or maps it read-only and private (larger files: opening costs
// the same for 6 GiB as for 6 MiB, nothing is copied). The descriptor is
// closed before Open returns in both cases, so the file stays free for other
// programs. Sizes and offsets are 64-bit throughout.
//
// The rule of "every read sees the bytes as they were when the file was
// opened": content held in memory is a private copy and always obeys it. A
// mapping obeys it as long as no other process writes the file in place or
// shrinks it; Linux gives a private read-only mapping no copy of pages that
// another process changes. A file that shrinks under a mapping makes access
// beyond its new end raise SIGBUS. Read and ReadSome therefore copy under the
// fault guard: they never crash, and once such a fault was seen they report
// failure and Faulted() is true. Data() gives the raw bytes for code that
// wants no copy; on a mapping it must only be touched under a fault guard.
//
// Outcomes of Open: a missing file, a missing permission, a directory or any
// other non-regular file (device, pipe, socket) fails with its errno
// (ENOENT, EACCES, EISDIR, ENODEV) and a text; an empty file succeeds with
// size 0. A file that shrinks while it is being read into memory keeps what
// was read (a short read is not an error).
//
// After Open, reading is const and safe from any number of threads at once.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace kv {

class MappedFile {
 public:
  // Files of this size and larger are mapped.
  static constexpr std::int64_t kDefaultMapThreshold = std::int64_t{16} << 20;

  MappedFile() = default;
  ~MappedFile();
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  // Opens and reads path (UTF-8), dropping any earlier content first. False
  // on failure with LastError and ErrorText set and the size -1.
  bool Open(const std::string& path, std::int64_t map_threshold = kDefaultMapThreshold);
  // Why Open would fail on path before reading anything (a missing file, a
  // missing permission, a directory, not a regular file), in Open's words;
  // empty when path names a regular file that can be opened for reading.
  static std::string OpenProblem(const std::string& path);
  // Drops the content (unmaps or frees); the size becomes -1.
  void Close();

  bool IsOpen() const { return size_ >= 0; }
  bool IsMapped() const { return mapping_ != nullptr; }
  // Byte count, -1 when nothing is open.
  std::int64_t Size() const { return size_; }
  const std::string& Path() const { return path_; }

  // errno of the last failed Open (0 after a successful one).
  int LastError() const { return last_error_; }
  // The reason of the last failure as text ("No such file or directory").
  const std::string& ErrorText() const { return error_text_; }

  // Copies exactly count bytes at offset into destination. False, with
  // destination's content unspecified, when the range is not inside the file
  // or the mapping went bad under the read.
  bool Read(std::int64_t offset, void* destination, std::int64_t count) const;
  // Copies min(count, Size() - offset) bytes and returns that number; 0 for
  // an offset outside the file or a negative count; -1 when the mapping went
  // bad under the read.
  std::int64_t ReadSome(std::int64_t offset, void* destination, std::int64_t count) const;

  // True once a read ran into a fault of the mapping (the file shrank).
  bool Faulted() const { return faulted_.load(std::memory_order_relaxed); }

  // The content itself (null when empty or not open). See the rule above.
  const std::uint8_t* Data() const { return data_; }

 private:
  bool Fail(int error, std::string text);
  bool CopyOut(std::int64_t offset, void* destination, std::int64_t count) const;

  std::string path_;
  std::int64_t size_ = -1;
  int last_error_ = 0;
  std::string error_text_;
  const std::uint8_t* data_ = nullptr;
  std::unique_ptr<std::uint8_t[]> buffer_;
  void* mapping_ = nullptr;
  std::size_t mapping_size_ = 0;
  mutable std::atomic<bool> faulted_{false};
};

}  // namespace kv
