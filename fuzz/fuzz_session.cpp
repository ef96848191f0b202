#include "fuzz_session.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "document/parse_record.h"
#include "parsers/file_parser_binary.h"
#include "parsers/sture_definitions.h"

namespace kv::fuzz {
namespace {

std::string MakeFolder() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp != nullptr && *tmp != 0 ? tmp : "/tmp") + "/korvane-fuzz-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) {
    std::perror("fuzz session: mkdtemp");
    std::abort();
  }
  return pattern;
}

bool WriteAll(const std::string& path, const std::uint8_t* data, std::size_t size) {
  // A new file each time: the last document may still map the old one.
  unlink(path.c_str());
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
  if (fd < 0) return false;
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = write(fd, data + done, size - done);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  return close(fd) == 0 && done == size;
}

// A log line that shows an error of a script. The file's own text (a section
// name, a symbol) may hold any words, but only after the script's prefix, so
// only the start of a line counts: "<script>.lua:<line>: ..." is an error
// that escaped the script, "<TITLE>: parsing stopped..." one that its own
// guard caught.
bool IsScriptFault(const std::string& line) {
  const std::string head = line.substr(0, line.find(' '));
  const std::size_t lua = head.find(".lua:");
  if (lua != std::string::npos && head.size() > lua + 6 && head.back() == ':' &&
      head.find_first_not_of("0123456789", lua + 5) == head.size() - 1) {
    return true;
  }
  const std::size_t colon = line.find(": ");
  return colon != std::string::npos && line.find(' ') > colon && line.compare(colon, 17, ": parsing stopped") == 0;
}

}  // namespace

FuzzSession::FuzzSession(const std::string& parserFolder) : folder_(MakeFolder()), file_(folder_ + "/input") {
  // No options of the user: an empty configuration folder of our own.
  const std::string config = folder_ + "/config";
  std::filesystem::create_directories(config);
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  session_ = std::make_unique<cli::CliSession>(parserFolder, stderr);
}

FuzzSession::~FuzzSession() {
  session_.reset();
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

bool FuzzSession::HasParser(const std::string& title) {
  for (const auto& parser : session_->Parsers().MainParsers()) {
    if (parser->Title().ToUtf8() == title) return true;
  }
  return false;
}

void FuzzSession::Write(const std::uint8_t* data, std::size_t size) {
  if (!WriteAll(file_, data, size)) {
    std::perror("fuzz session: writing the input");
    std::abort();
  }
}

FileDocument* FuzzSession::OpenAsData(const std::uint8_t* data, std::size_t size,
                                      std::shared_ptr<StureDefinitions> structures) {
  FileParserBinary* internal = nullptr;
  for (const auto& parser : session_->Parsers().MainParsers()) {
    if (auto* binary = dynamic_cast<FileParserBinary*>(parser.get())) internal = binary;
  }
  if (internal == nullptr) {
    std::fprintf(stderr, "fuzz session: no internal parser\n");
    std::abort();
  }
  internal->SetStructures(std::move(structures));
  Write(data, size);
  cli::OpenOptions open;
  open.parser = internal->Title().ToUtf8();
  open.refers = false;
  std::string reason;
  try {
    return session_->OpenDocument(file_, open, &reason);
  } catch (const cli::UsageError&) {
    return nullptr;
  }
}

OpenOutcome FuzzSession::Open(const std::uint8_t* data, std::size_t size) {
  OpenOutcome outcome;
  Write(data, size);
  cli::OpenOptions open;
  open.refers = true;
  open.stringFlags = kFileFlagStringScans;
  std::string reason;
  FileDocument* document = nullptr;
  try {
    document = session_->OpenDocument(file_, open, &reason);
  } catch (const cli::UsageError&) {
    // Only a file that no parser may be asked about; the internal parser
    // knows every other one.
    return outcome;
  }
  if (document == nullptr) return outcome;
  if (document->MainParser() != nullptr) outcome.parser = document->MainParser()->Title().ToUtf8();
  for (const LogLine& line : document->GetLog().Lines()) {
    const std::string text = line.text.ToUtf8();
    if (IsScriptFault(text)) {
      outcome.fault = "a script fault in the log: " + text;
      break;
    }
  }
  return outcome;
}

}  // namespace kv::fuzz
