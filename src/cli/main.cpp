// korvane-cli: the headless front end over the core. It opens files exactly as
// the GUI does and prints what the panes would show, for scripts, servers and
// machines without a display.
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "cli/cli_command.h"
#include "decode/decode_data.h"
#include "platform/version.h"
#include "platform/crash_report.h"

namespace {

// The usage text; main prints it to stderr when no command is given or a UsageError is caught, and
// to stdout for --help, where it is the normal output and not an error report.
const char kUsage[] =
    "usage: korvane-cli decode [--mode 16|32|64] [--address HEX] HEXBYTES...\n"
    "       korvane-cli parsers [--parsers DIR]\n"
    "       korvane-cli probe FILE [--parsers DIR]\n"
    "       korvane-cli listing FILE [OPEN OPTIONS] [--from ADDR] [--to ADDR]\n"
    "       korvane-cli log FILE [OPEN OPTIONS]\n"
    "       korvane-cli segments|names|strings FILE [OPEN OPTIONS]\n"
    "       korvane-cli refs FILE ADDR [OPEN OPTIONS]\n"
    "       korvane-cli find FILE (--hex PATTERN | --line PATTERN) [--up] [--case] [--code] [--data] [--comments]\n"
    "                   [OPEN OPTIONS]\n"
    "       korvane-cli name|comment|online FILE ADDR TEXT [OPEN OPTIONS]\n"
    "       korvane-cli bookmark FILE ADDR [NOTE] | unbookmark FILE ADDR [OPEN OPTIONS]\n"
    "       korvane-cli code FILE ADDR [COUNT] | dump FILE ADDR SIZE [OPEN OPTIONS]\n"
    "       korvane-cli annotate FILE [--print-markup] [OPEN OPTIONS]   (the same changes, one per line from\n"
    "                   standard input)\n"
    "       korvane-cli markup FILE [OPEN OPTIONS]   (every record of the markup)\n"
    "       korvane-cli --help | --version\n"
    "OPEN OPTIONS: --parser TITLE  --second TITLE  --base HEX  --code 16|32|64|data  --be\n"
    "              --refs|--no-refs  --strings LIST (LIST of a, we, wo: 8-bit, UTF-16 even, UTF-16 odd)  --parsers DIR\n"
    "              --state FILE | --saved (the file's state in SaverDir) | --no-state (default)  --no-restore\n";

using kv::cli::Arguments;
using kv::cli::CommandIo;

// Matches the command name against each known name in turn and returns that command's exit code
// unchanged. Arguments here no longer hold the program or command name, only what followed the
// command on the line.
int Dispatch(const std::string& command, const Arguments& args, const CommandIo& io) {
  if (command == "decode") return kv::cli::RunDecode(args, io);
  if (command == "parsers") return kv::cli::RunParsers(args, io);
  if (command == "probe") return kv::cli::RunProbe(args, io);
  if (command == "log") return kv::cli::RunLog(args, io);
  if (command == "segments") return kv::cli::RunSegments(args, io);
  if (command == "names") return kv::cli::RunNames(args, io);
  if (command == "listing") return kv::cli::RunListing(args, io);
  if (command == "strings") return kv::cli::RunStrings(args, io);
  if (command == "refs") return kv::cli::RunRefs(args, io);
  if (command == "find") return kv::cli::RunFind(args, io);
  // These seven commands share one handler, which gets the command name to tell them apart.
  if (command == "name" || command == "comment" || command == "online" || command == "bookmark" ||
      command == "unbookmark" || command == "code" || command == "dump") {
    return kv::cli::RunChange(command, args, io);
  }
  if (command == "annotate") return kv::cli::RunAnnotate(args, io);
  if (command == "markup") return kv::cli::RunMarkup(args, io);
  // An unknown name is a usage error like any bad option, so main prints the message, then the
  // usage text, and exits with kExitUsage.
  throw kv::cli::UsageError{"unknown command '" + command + "'"};
}

}  // namespace

// Returns a kExit code: kExitOk on success, kExitUsage for a missing or bad command or option, and
// kExitInternal for any other std::exception; otherwise whatever the command returned.
int main(int argc, char** argv) {
  // Start-up as in the GUI: the crash report first, then the decoder's option
  // word, which stays fixed for the whole run.
  kv::InstallCrashReport();
  kv::InitDecodeOptions();
  const CommandIo io{stdout, stderr};
  // Only the program name: there is no command to run, so this counts as a usage error.
  if (argc < 2) {
    std::fputs(kUsage, stderr);
    return kv::cli::kExitUsage;
  }
  const std::string command = argv[1];
  // --version and --help are handled before Dispatch so that they never reach its unknown-command
  // error.
  if (command == "--version") {
    std::printf("%s %s build %d\n", kv::kProductName, kv::kVersionText, kv::kBuildNumber);
    return kv::cli::kExitOk;
  }
  if (command == "--help" || command == "-h") {
    std::fputs(kUsage, stdout);
    return kv::cli::kExitOk;
  }
  try {
    // argv + 2 skips the program name and the command; an empty range is passed on when the
    // command has no arguments.
    return Dispatch(command, Arguments(argv + 2, argv + argc), io);
  } catch (const kv::cli::UsageError& error) {
    std::fprintf(stderr, "korvane-cli: %s\n%s", error.message.c_str(), kUsage);
    return kv::cli::kExitUsage;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "korvane-cli: internal error: %s\n", error.what());
    return kv::cli::kExitInternal;
  }
}
