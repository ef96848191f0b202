// The commands of korvane-cli share one shape: they take the arguments after
// the command name and the output streams, and return the process exit status.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace kv::cli {

// Exit statuses scripts rely on.
inline constexpr int kExitOk = 0;
inline constexpr int kExitNotReady = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitInternal = 3;

struct CommandIo {
  std::FILE* out;
  std::FILE* err;
};

using Arguments = std::vector<std::string>;

// Thrown by argument parsing; main prints the message and the usage text and
// exits with kExitUsage.
struct UsageError {
  std::string message;
};

int RunDecode(const Arguments& args, const CommandIo& io);
int RunParsers(const Arguments& args, const CommandIo& io);
int RunProbe(const Arguments& args, const CommandIo& io);
int RunLog(const Arguments& args, const CommandIo& io);
int RunSegments(const Arguments& args, const CommandIo& io);
int RunNames(const Arguments& args, const CommandIo& io);
int RunListing(const Arguments& args, const CommandIo& io);
int RunStrings(const Arguments& args, const CommandIo& io);
int RunRefs(const Arguments& args, const CommandIo& io);
int RunFind(const Arguments& args, const CommandIo& io);
// name, comment, online, bookmark, unbookmark, code, dump.
int RunChange(const std::string& verb, const Arguments& args, const CommandIo& io);
int RunAnnotate(const Arguments& args, const CommandIo& io);
int RunMarkup(const Arguments& args, const CommandIo& io);

}  // namespace kv::cli
