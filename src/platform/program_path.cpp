/*
 * Reads the /proc/self/exe link, which readlink leaves unterminated, and keeps the path up to and
 * including its last slash.
 */
#include "platform/program_path.h"

#include <unistd.h>

#include <climits>

namespace kv {

std::string ProgramDirectory() {
  char buffer[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (length <= 0) return {};
  std::string path(buffer, static_cast<size_t>(length));
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  path.resize(slash + 1);
  return path;
}

}  // namespace kv
