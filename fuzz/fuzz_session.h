// The open of a file by the fuzz targets: korvane-cli's session (options of a
// private, empty configuration folder; the parsers of one folder) and its
// open with the open-file dialog's rules, over bytes written to a fresh file
// of a private temporary folder for each open. One open at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "cli/cli_open.h"

namespace kv {
class StureDefinitions;
}

namespace kv::fuzz {

struct OpenOutcome {
  std::string parser;  // the title of the parser that opened the file
  std::string fault;   // empty, or what went wrong
};

class FuzzSession {
 public:
  explicit FuzzSession(const std::string& parserFolder);
  ~FuzzSession();
  FuzzSession(const FuzzSession&) = delete;
  FuzzSession& operator=(const FuzzSession&) = delete;

  bool HasParser(const std::string& title);

  // Opens the bytes with the reference scan and all string scans and waits
  // until the document is idle. A fault is an error of a script: a log line
  // with a script position or a script's own "parsing stopped".
  OpenOutcome Open(const std::uint8_t* data, std::size_t size);

  // Opens the bytes as a data file of the internal parser carrying
  // structures; the document stays open until the next open (null when it
  // could not be opened).
  FileDocument* OpenAsData(const std::uint8_t* data, std::size_t size,
                           std::shared_ptr<StureDefinitions> structures);

 private:
  void Write(const std::uint8_t* data, std::size_t size);

  std::string folder_;
  std::string file_;
  std::unique_ptr<cli::CliSession> session_;
};

}  // namespace kv::fuzz
