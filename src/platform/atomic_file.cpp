/*
 * Replaces a file in one step. A temporary file beside the resolved target is created exclusively,
 * written fully, synced and closed, then renamed over the target, and finally the folder is
 * synced. Each step is tried only after the one before succeeds, and every failure from creation
 * to rename deletes the temporary file and reports the errno captured at that moment.
 */
#include "platform/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/error_text.h"

namespace kv {
namespace {

// Always returns false, so a caller can write return Fail(...). The text names the path as the
// caller gave it, not the resolved one.
bool Fail(std::string* error, const char* what, const std::string& path, int err) {
  if (error) *error = std::string(what) + " '" + path + "': " + SystemErrorText(err);
  return false;
}

// The file the caller means: a symbolic link is followed to its target.
std::string ResolveTarget(const std::string& path) {
  struct stat info;
  if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
  char* real = realpath(path.c_str(), nullptr);
  if (!real) return path;  // a dangling link is replaced like a missing file
  std::string resolved(real);
  std::free(real);
  return resolved;
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// The name is the target plus ".tmp-<pid>-<counter>", so it lies in the same folder as the target.
// O_EXCL makes a name already taken fail with EEXIST, and then the next counter value is tried, up
// to 100 names.
int CreateTemporary(const std::string& target, std::string& temporary) {
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    char suffix[64];
    std::snprintf(suffix, sizeof suffix, ".tmp-%ld-%u", static_cast<long>(getpid()),
                  counter.fetch_add(1, std::memory_order_relaxed));
    temporary = target + suffix;
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    // Any error other than EEXIST ends the search at once with errno set.
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

bool WriteAll(int fd, const unsigned char* data, std::size_t size) {
  while (size > 0) {
    // Each write asks for at most 1 GiB, so a very large buffer is sent in several calls.
    const std::size_t chunk = size < (std::size_t{1} << 30) ? size : (std::size_t{1} << 30);
    const ssize_t written = write(fd, data, chunk);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // A write that makes no progress would loop forever, so it is turned into an EIO failure.
    if (written == 0) {
      errno = EIO;
      return false;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

}  // namespace

bool WriteFileAtomically(const std::string& path, const void* data, std::size_t size,
                         std::string* error) {
  // An empty path fails before anything is created and is reported as ENOENT.
  if (path.empty()) return Fail(error, "Cannot write", path, ENOENT);
  const std::string target = ResolveTarget(path);

  std::string temporary;
  const int fd = CreateTemporary(target, temporary);
  if (fd < 0) return Fail(error, "Cannot create a temporary file for", path, errno);

  struct stat old;
  // Only a regular file's mode bits are copied. A new target keeps the mode from open, 0666 less
  // the umask.
  if (stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
    fchmod(fd, old.st_mode & 07777);  // keeping the old mode is best effort
  }

  const auto* bytes = static_cast<const unsigned char*>(data);
  // errno is saved before close and unlink can change it. A failed sync counts as a failed write,
  // because the data may not be on disk.
  if (!WriteAll(fd, bytes, size) || fsync(fd) != 0) {
    const int err = errno;
    close(fd);
    unlink(temporary.c_str());
    return Fail(error, "Cannot write", path, err);
  }
  // close can report a deferred write error, so its result is checked before the rename.
  if (close(fd) != 0) {
    const int err = errno;
    unlink(temporary.c_str());
    return Fail(error, "Cannot write", path, err);
  }
  // The rename goes to the resolved target, so a symbolic link at path keeps pointing to the new
  // file.
  if (rename(temporary.c_str(), target.c_str()) != 0) {
    const int err = errno;
    unlink(temporary.c_str());
    return Fail(error, "Cannot replace", path, err);
  }
  // The rename is durable only once the folder entry is on disk; the new
  // content is complete either way, so a failure here is not reported.
  const int folder = open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    fsync(folder);
    close(folder);
  }
  return true;
}

}  // namespace kv
