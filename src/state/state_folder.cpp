/*
 * Chooses the folder for saved states, names each analysed file's state, moves refused states
 * aside or deletes them, and reads states into the page cache ahead of SQLite. StateFolder tries
 * the configured folder and falls back to UserStateFolder. StatePathFor builds the name from the
 * absolute path's last component and its HashBytes digest. SetAside and RemoveState handle a state
 * as three files: the database and its -wal and -shm companions. PrefetchState passes the state
 * and its WAL to ReadMissingPages, which reads only the pages mincore does not report as resident.
 */
#include "state/state_folder.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "config/options.h"
#include "state/state_hash.h"

namespace kv {
namespace {

bool MakeFolders(const std::string& folder) {
  std::string path;
  for (std::size_t at = 0; at <= folder.size(); ++at) {
    // Each prefix that ends before a '/' is created in turn, and the whole path last; at > 0 skips
    // the empty prefix of an absolute path. For "/a/b/" this makes "/a", "/a/b", then "/a/b/".
    if (at == folder.size() || (folder[at] == '/' && at > 0)) {
      path = folder.substr(0, at);
      if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
  }
  struct stat info {};
  // EEXIST is also returned for a plain file of that name, so the result is checked to be a
  // directory that can be written and entered.
  return stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && access(folder.c_str(), W_OK | X_OK) == 0;
}

std::string WithSlash(std::string folder) {
  if (folder.empty() || folder.back() != '/') folder.push_back('/');
  return folder;
}

std::string AbsolutePath(const std::string& path) {
  // realpath succeeds only for an existing path and resolves links and dot parts; otherwise a
  // relative path is just prefixed with the working folder, unresolved.
  if (char* real = realpath(path.c_str(), nullptr)) {
    std::string absolute(real);
    std::free(real);
    return absolute;
  }
  if (!path.empty() && path[0] == '/') return path;
  char cwd[4096];
  return getcwd(cwd, sizeof cwd) != nullptr ? std::string(cwd) + "/" + path : path;
}

}  // namespace

std::string UserStateFolder() {
  const char* data = std::getenv("XDG_DATA_HOME");
  // XDG_DATA_HOME is used only when it holds an absolute path.
  if (data != nullptr && data[0] == '/') return WithSlash(data) + "korvane/Savers/";
  const char* home = std::getenv("HOME");
  // Without HOME the fallback goes under /tmp.
  return WithSlash(home != nullptr && home[0] != 0 ? home : "/tmp") + ".local/share/korvane/Savers/";
}

std::string StateFolder(const Options& options, std::string* note) {
  const std::string configured = WithSlash(options.SaveData.SaverDir.Expanded().ToUtf8());
  if (MakeFolders(configured)) return configured;
  const std::string fallback = UserStateFolder();
  // note is filled whenever the configured folder fails, even when the fallback then fails too and
  // the result is empty.
  if (note != nullptr) *note = "the folder " + configured + " cannot be written; states are kept in " + fallback;
  return MakeFolders(fallback) ? fallback : std::string();
}

std::string StatePathFor(const std::string& folder, const std::string& filePath) {
  const std::string absolute = AbsolutePath(filePath);
  const std::size_t slash = absolute.rfind('/');
  std::string name = slash == std::string::npos ? absolute : absolute.substr(slash + 1);
  // A path that ends in '/' leaves an empty last component, named "file" instead.
  if (name.empty()) name = "file";
  char digits[17];
  // The digest is padded to 16 lowercase hex digits, so 0xAB becomes "00000000000000ab"; digits
  // holds those 16 plus the terminator.
  std::snprintf(digits, sizeof digits, "%016llx",
                static_cast<unsigned long long>(HashBytes(absolute.data(), absolute.size())));
  return WithSlash(folder) + name + "-" + digits + ".kvstate";
}

std::string SetAside(const std::string& path, const std::string& why, std::string* error) {
  char stamp[32];
  const std::time_t now = std::time(nullptr);
  std::tm utc {};
  gmtime_r(&now, &utc);
  std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);
  std::string target = path + "." + why + "-" + stamp;
  struct stat info {};
  // When the name is taken, for example by two set-asides in the same second, a counter from 2 is
  // appended until a free name turns up.
  for (int n = 2; stat(target.c_str(), &info) == 0; ++n) target = path + "." + why + "-" + stamp + "-" + std::to_string(n);
  if (std::rename(path.c_str(), target.c_str()) != 0) {
    if (error != nullptr) *error = std::strerror(errno);
    return std::string();
  }
  // The WAL holds committed changes not yet in the main file: it goes along.
  std::rename((path + "-wal").c_str(), (target + "-wal").c_str());
  // The shared-memory file is only an index that SQLite rebuilds from the WAL, so it is deleted
  // rather than moved.
  std::remove((path + "-shm").c_str());
  return target;
}

void RemoveState(const std::string& path) {
  // Each removal goes ahead whether or not the others succeed, so files that are missing are
  // simply skipped.
  std::remove(path.c_str());
  std::remove((path + "-wal").c_str());
  std::remove((path + "-shm").c_str());
}

namespace {

// Reads the pages of the open file fd that mincore says are not in memory,
// in runs of up to kRun bytes.
void ReadMissingPages(int fd, std::int64_t size, const std::atomic<bool>* stop) {
  constexpr std::int64_t kRun = 1 << 20;
  const std::int64_t page = sysconf(_SC_PAGESIZE);
  // mincore needs a mapping, so the file is mapped only long enough to ask which pages are
  // resident. resident holds one byte per page, rounded up: 10000 bytes with 4096-byte pages give
  // 3 entries.
  void* map = mmap(nullptr, static_cast<std::size_t>(size), PROT_READ, MAP_SHARED, fd, 0);
  if (map == MAP_FAILED) return;
  std::vector<unsigned char> resident(static_cast<std::size_t>((size + page - 1) / page));
  // If mincore fails, known stays false and every page counts as missing, so the whole file is
  // read.
  const bool known = mincore(map, static_cast<std::size_t>(size), resident.data()) == 0;
  munmap(map, static_cast<std::size_t>(size));
  std::vector<char> buffer(static_cast<std::size_t>(kRun));
  for (std::int64_t at = 0; at < size;) {
    if (stop != nullptr && stop->load(std::memory_order_relaxed)) return;
    // Bit 0 of a mincore byte marks a resident page.
    if (known && (resident[static_cast<std::size_t>(at / page)] & 1) != 0) {
      at += page;
      continue;
    }
    // A run ends at the next page already in memory.
    std::int64_t end = at + page;
    // A run grows one page at a time while pages are missing and it is shorter than kRun; with
    // 4096-byte pages a run holds at most 256 pages.
    while (end < size && end - at < kRun && !(known && (resident[static_cast<std::size_t>(end / page)] & 1) != 0)) {
      end += page;
    }
    // The last run can reach up to a page past the end, so min trims the read to size. The data
    // read is thrown away: only the read itself matters. A failed or empty read ends the prefetch
    // quietly.
    if (pread(fd, buffer.data(), static_cast<std::size_t>(std::min(end, size) - at), at) <= 0) return;
    at = end;
  }
}

}  // namespace

void PrefetchState(const std::string& path, const std::atomic<bool>* stop) {
  for (const std::string& file : {path, path + "-wal"}) {
    const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat info {};
    // Empty files are skipped, since a zero-length mapping cannot be made.
    if (fstat(fd, &info) == 0 && info.st_size > 0) ReadMissingPages(fd, info.st_size, stop);
    close(fd);
  }
}

}  // namespace kv
