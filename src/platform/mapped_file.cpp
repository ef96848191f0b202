/*
 * Loads a whole regular file for reading by offset, either as a heap copy or, from map_threshold
 * bytes up, as a private read-only mapping. Open vets the path with OpenRegularFile, then maps,
 * reads with ReadFully, or stops at an empty file; a Descriptor closes the file on every return.
 * Read and ReadSome check bounds and leave the copy to CopyOut, which guards copies from a mapping
 * and sets faulted_ until the next Close.
 */
#include "platform/mapped_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include "platform/error_text.h"
#include "platform/fault_guard.h"

namespace kv {
namespace {

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// Reads up to size bytes at offset 0; returns the count read, or -1 with errno.
std::int64_t ReadFully(int fd, std::uint8_t* buffer, std::int64_t size) {
  std::int64_t done = 0;
  while (done < size) {
    // Each pread asks for at most 1 GiB, so a 3 GiB file takes three calls; reading at offset done
    // leaves the file position alone.
    const std::size_t chunk = static_cast<std::size_t>(std::min<std::int64_t>(size - done, 1 << 30));
    const ssize_t got = pread(fd, buffer + done, chunk, done);
    if (got < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    // End of file before size means the file shrank, and the shorter count is returned.
    if (got == 0) break;
    done += got;
  }
  return done;
}

// Opens path read-only and checks that it names a regular file. On failure
// the descriptor is -1 and error and text give the reason.
int OpenRegularFile(const std::string& path, struct stat& status, int& error, std::string& text) {
  error = 0;
  // c_str() would cut a path at an embedded NUL, so such a path is refused as missing without
  // calling open.
  if (path.empty() || path.find('\0') != std::string::npos) error = ENOENT;
  // O_NONBLOCK: opening a named pipe must not wait for a writer; the pipe is
  // refused below anyway.
  const int fd = error == 0 ? open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK) : -1;
  if (fd < 0 && error == 0) error = errno;
  if (fd >= 0 && fstat(fd, &status) != 0) error = errno;
  // A directory gets EISDIR and the system text; any other non-regular kind gets ENODEV and its
  // own text.
  if (error == 0 && S_ISDIR(status.st_mode)) error = EISDIR;
  if (error == 0 && !S_ISREG(status.st_mode)) {
    error = ENODEV;
    text = "Not a regular file";
  } else if (error != 0) {
    text = SystemErrorText(error);
  }
  if (error != 0 && fd >= 0) close(fd);
  return error != 0 ? -1 : fd;
}

struct CopyRequest {
  void* destination;
  const void* source;
  std::size_t count;
};

}  // namespace

MappedFile::~MappedFile() { Close(); }

// path_, last_error_ and error_text_ are kept, so Fail can call Close and then set the error.
void MappedFile::Close() {
  if (mapping_ != nullptr) munmap(mapping_, mapping_size_);
  mapping_ = nullptr;
  mapping_size_ = 0;
  buffer_.reset();
  data_ = nullptr;
  size_ = -1;
  faulted_.store(false, std::memory_order_relaxed);
}

bool MappedFile::Fail(int error, std::string text) {
  Close();
  last_error_ = error;
  error_text_ = std::move(text);
  return false;
}

bool MappedFile::Open(const std::string& path, std::int64_t map_threshold) {
  Close();
  path_ = path;
  last_error_ = 0;
  error_text_.clear();
  struct stat status {};
  int error = 0;
  std::string text;
  Descriptor file(OpenRegularFile(path, status, error, text));
  if (file.get() < 0) return Fail(error, std::move(text));

  const std::int64_t size = status.st_size;
  // Handled before mmap, which refuses a length of 0; data_ stays null.
  if (size == 0) {
    size_ = 0;
    return true;
  }
  // With the default 16 MiB threshold, a 20 MiB file is mapped and a 1 MiB file is read; a
  // threshold of 0 or less maps every non-empty file.
  if (size >= map_threshold) {
    void* mapping = mmap(nullptr, static_cast<std::size_t>(size), PROT_READ, MAP_PRIVATE, file.get(), 0);
    if (mapping == MAP_FAILED) {
      const int error = errno;
      return Fail(error, SystemErrorText(error));
    }
    mapping_ = mapping;
    mapping_size_ = static_cast<std::size_t>(size);
    data_ = static_cast<const std::uint8_t*>(mapping);
    size_ = size;
    return true;
  }

  std::unique_ptr<std::uint8_t[]> buffer(new (std::nothrow) std::uint8_t[static_cast<std::size_t>(size)]);
  if (!buffer) return Fail(ENOMEM, SystemErrorText(ENOMEM));
  const std::int64_t got = ReadFully(file.get(), buffer.get(), size);
  if (got < 0) {
    const int error = errno;
    return Fail(error, SystemErrorText(error));
  }
  buffer_ = std::move(buffer);
  // A file that shrank to nothing while it was being read ends open and empty, with null data.
  data_ = got > 0 ? buffer_.get() : nullptr;
  size_ = got;
  return true;
}

std::string MappedFile::OpenProblem(const std::string& path) {
  struct stat status {};
  int error = 0;
  std::string text;
  Descriptor file(OpenRegularFile(path, status, error, text));
  return text;
}

bool MappedFile::CopyOut(std::int64_t offset, void* destination, std::int64_t count) const {
  // Returns before data_ + offset is formed, since data_ is null for an empty file.
  if (count == 0) return true;
  const std::uint8_t* source = data_ + offset;
  if (mapping_ == nullptr) {
    std::memcpy(destination, source, static_cast<std::size_t>(count));
    return true;
  }
  // After one fault the mapping is not touched again, so every later copy fails at once; the flag
  // publishes no other data, so relaxed order is enough.
  if (faulted_.load(std::memory_order_relaxed)) return false;
  CopyRequest request{destination, source, static_cast<std::size_t>(count)};
  const bool copied = RunGuarded(
      [](void* context) {
        auto* r = static_cast<CopyRequest*>(context);
        std::memcpy(r->destination, r->source, r->count);
      },
      &request, nullptr);
  if (!copied) faulted_.store(true, std::memory_order_relaxed);
  return copied;
}

bool MappedFile::Read(std::int64_t offset, void* destination, std::int64_t count) const {
  // count > size_ - offset cannot overflow the way offset + count could: size 100, offset 90,
  // count 20 gives 20 > 10 and fails before copying.
  if (size_ < 0 || offset < 0 || count < 0 || offset > size_ || count > size_ - offset) return false;
  return CopyOut(offset, destination, count);
}

std::int64_t MappedFile::ReadSome(std::int64_t offset, void* destination, std::int64_t count) const {
  // Size 100, offset 90, count 20 copies 10 bytes and returns 10; an offset of 100 returns 0.
  if (size_ < 0 || offset < 0 || count <= 0 || offset >= size_) return 0;
  const std::int64_t n = std::min(count, size_ - offset);
  return CopyOut(offset, destination, n) ? n : -1;
}

}  // namespace kv
