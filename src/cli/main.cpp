// korvane-cli: the headless front end over the core.
#include <cstdio>
#include <cstring>

#include "foundation/version.h"

namespace {

const char kUsage[] =
    "usage: korvane-cli --help | --version\n"
    "The commands that open files come with the document engine.\n";

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("%s %s build %d\n", kv::kProductName, kv::kVersionText, kv::kBuildNumber);
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  std::fputs(kUsage, stderr);
  return 2;
}
