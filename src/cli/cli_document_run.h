// The shared frame of the commands that work on one opened document: the
// checks of their arguments, the opening, the readiness check and the small
// text helpers of their output.
#pragma once

#include <cstdio>
#include <string>

#include "cli/cli_command.h"
#include "cli/cli_open.h"
#include "document/file_document.h"

namespace kv::cli {

inline void PrintLine(std::FILE* out, const std::string& line) {
  std::fwrite(line.data(), 1, line.size(), out);
  std::fputc('\n', out);
}

inline std::string TextOf(const FileDocument& document, Address address) {
  const AddressText text = document.TextOf(address);
  return StringW(text.View()).ToUtf8();
}

// The arguments left after the open options and the command's own options:
// no further option, and exactly the positional arguments the command takes
// (form names them in the usage error, e.g. "FILE ADDR").
inline void CheckPositionals(const char* name, const Arguments& rest, std::size_t count, const char* form) {
  for (const std::string& arg : rest) {
    if (arg.size() > 1 && arg[0] == '-') throw UsageError{"unknown option '" + arg + "' for " + name};
  }
  if (rest.size() != count) throw UsageError{std::string(name) + " takes " + form};
}

// Opens path with the open options; when the document is ready, returns
// run(session, document), else the status of CheckReady.
template <typename Run>
int OpenAndRun(const std::string& path, const OpenOptions& open, const CommandIo& io, Run run) {
  CliSession session(open.parserDir, io.err);
  std::string reason;
  FileDocument* document = session.OpenDocument(path, open, &reason);
  const int status = CheckReady(document, path, reason, io.err);
  if (status != kExitOk) return status;
  return run(session, *document);
}

}  // namespace kv::cli
