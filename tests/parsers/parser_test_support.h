// Test support for the parsers layer: the test plug-ins, temporary files and
// documents opened with the real parse runner, region table and decoder.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "decode/decode_engine_ia32.h"
#include "document/document_list.h"
#include "document/document_log.h"
#include "document/file_document.h"
#include "document/headless_window.h"
#include "listing/diza.h"
#include "parsers/file_parse_thread.h"
#include "parsers/file_parser.h"
#include "parsers/file_parser_list.h"

namespace kv::testing_parsers {

// The folder of the test plug-ins (ends with '/').
inline StringW PluginDir() { return StringW::FromUtf8(KORVANE_TEST_PLUGIN_DIR); }
inline StringW PluginPath(const char* name) { return PluginDir() + StringW::FromUtf8(name) + u".kvn32"; }

inline std::vector<std::string> Texts(const DocumentLog& log) {
  std::vector<std::string> lines;
  for (const LogLine& line : log.Lines()) lines.push_back(line.text.ToUtf8());
  return lines;
}

inline std::unique_ptr<BFileParser> LoadPlugin(const char* name) {
  auto parser = std::make_unique<BFileParser>();
  EXPECT_TRUE(parser->Load(PluginPath(name))) << name << ": " << parser->ErrorText().ToUtf8();
  return parser;
}

class TempDir {
 public:
  TempDir() {
    std::string pattern = ::testing::TempDir() + "korvane-parsers-XXXXXX";
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern + "/";
  }
  ~TempDir() {
    if (!path_.empty()) std::system(("rm -rf '" + path_ + "'").c_str());
  }
  const std::string& Path() const { return path_; }
  // Writes bytes into name; returns the path.
  std::string File(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
    const std::string path = path_ + name;
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
  }
  // Copies the test plug-in name into this folder as target.
  void CopyPlugin(const char* name, const std::string& target) const {
    std::ifstream in(PluginPath(name).ToUtf8(), std::ios::binary);
    std::ofstream out(path_ + target, std::ios::binary);
    out << in.rdbuf();
  }

 private:
  std::string path_;
};

// Records what the finish steps start.
struct ScanRecorder {
  std::vector<std::string> calls;
};

class RecordingReferences : public DocumentReferences {
 public:
  explicit RecordingReferences(ScanRecorder& recorder) : recorder_(recorder) {}
  void StartScan() override { recorder_.calls.push_back("refers scan"); }
  std::int32_t RemoveRange(Address, Address) override { return 0; }

 private:
  ScanRecorder& recorder_;
};

class RecordingStringScan : public DocumentStringScan {
 public:
  explicit RecordingStringScan(ScanRecorder& recorder) : recorder_(recorder) {}
  void StartScan() override { recorder_.calls.push_back("stringz scan"); }

 private:
  ScanRecorder& recorder_;
};

// A document window with the real parse runner, region table and decoder,
// and recording scans.
class ParseRunTest : public ::testing::Test {
 protected:
  ParseRunTest() {
    services.makeParseRunner = MakeFileParseThread;
    services.makeDecoder = [](FileDocument& d, std::int32_t bits) {
      return std::make_unique<DecodeEngineIa32>(&d, bits);
    };
    services.makeRegions = [](FileDocument& d) { return DizaTable::Make(d); };
    services.makeReferences = [this](FileDocument&) { return std::make_unique<RecordingReferences>(scans); };
    services.makeStringScan = [this](FileDocument&) { return std::make_unique<RecordingStringScan>(scans); };
  }

  // Opens path with main (and second) parser and the given record values,
  // then delivers messages until the run has finished.
  FileDocument* Open(const std::string& path, DocumentParser* main, DocumentParser* second = nullptr,
                     std::uint16_t codeSize = 32, Address base = 0x1000, std::uint32_t flags = 0,
                     bool waitForTheRun = true) {
    OpenRequest request;
    request.record = std::make_unique<ParseRecord>(StringW::FromUtf8(path));
    request.record->SetCodeSize(codeSize);
    request.record->SetProcessor(kProcessorX86);
    request.record->SetBaseAddress(base);
    request.record->SetFlags(flags);
    request.mainParser = main;
    request.secondParser = second;
    document = FileDocument::OpenDocument(&window, options, request, OpenDocuments(), services);
    if (waitForTheRun) {
      EXPECT_TRUE(window.RunUntilIdle(std::chrono::seconds(20)));
    }
    return document.get();
  }

  // The document's log from line first on.
  std::vector<std::string> LogFrom(std::int32_t first) const {
    std::vector<std::string> lines = Texts(document->GetLog());
    lines.erase(lines.begin(), lines.begin() + std::min<std::size_t>(first, lines.size()));
    return lines;
  }

  TempDir temp;
  Options options;
  ScanRecorder scans;
  DocumentServices services;
  FileParserList parsers;  // outlives the document, which points to its parsers
  HeadlessWindow window;
  std::unique_ptr<FileDocument> document;  // destroyed before the window
};

}  // namespace kv::testing_parsers
