/*
 * Builds the path of the options file from the environment or from the account's home folder, and
 * creates the folders that are missing above a file before it is written.
 */
#include "config/options_path.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "platform/error_text.h"

namespace kv {
namespace {

std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return home;
  // HOME counts only when it is absolute. Otherwise the account entry is looked up, using a
  // 16384-byte buffer when sysconf gives no size.
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
  passwd entry;
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
      found->pw_dir && found->pw_dir[0] == '/') {
    return found->pw_dir;
  }
  return {};
}

}  // namespace

std::string DefaultOptionsPath() {
  std::string base;
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config && config[0] == '/') {
    base = config;
  } else {
    base = HomeFolder();
    if (base.empty()) return {};
    if (base.back() != '/') base.push_back('/');
    base += ".config";
  }
  if (base.back() != '/') base.push_back('/');
  return base + "korvane/korvane.ini";
}

bool CreateParentFolders(const std::string& file, std::string* error) {
  const std::size_t slash = file.rfind('/');
  if (slash == std::string::npos || slash == 0) return true;
  const std::string folder = file.substr(0, slash);
  // Creates each prefix that ends before a '/', then the folder itself: for "/a/b/c.ini" that is
  // "/a", then "/a/b", and starting at 1 skips the root. EEXIST is accepted here and checked after
  // the loop, since the existing entry may be a file.
  for (std::size_t at = 1; at <= folder.size(); ++at) {
    if (at != folder.size() && folder[at] != '/') continue;
    const std::string part = folder.substr(0, at);
    if (mkdir(part.c_str(), 0700) == 0 || errno == EEXIST) continue;
    const int err = errno;
    if (error) *error = "Cannot create the folder '" + part + "': " + SystemErrorText(err);
    return false;
  }
  struct stat info;
  if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    if (error) *error = "'" + folder + "' is not a folder";
    return false;
  }
  return true;
}

}  // namespace kv
