// A document whose parse run is synchronous: the runner calls the test's
// parse (which adds segments and markup as a parser would) and reports
// success, so CompleteParserRun and FinishParse go through the real parse-run
// end, where a saved state is restored or first written. The document has
// the region table, the reference scan and the string scan (none started:
// the file flags ask for no scan).
#pragma once

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "document/file_document.h"
#include "document/headless_window.h"
#include "scans/refer_scan.h"
#include "scans/scan_stringz_thread.h"
#include "state/markup_snapshot.h"
#include "state/state_keeper.h"
#include "support/idle_document.h"

namespace kv::state_test {

using Parse = std::function<void(FileDocument&)>;

class SyncRunner final : public ParseRunner {
 public:
  SyncRunner(FileDocument& document, Parse parse) : document_(document), parse_(std::move(parse)) {}
  bool RunParser(DocumentParser&, std::int32_t) override {
    if (parse_) parse_(document_);
    return true;
  }
  bool Running() const override { return false; }
  ParseOutcome Outcome() const override { return ParseOutcome{true, 0, 0, 0}; }

 private:
  FileDocument& document_;
  Parse parse_;
};

// Two code segments and a data segment over a 64 KiB file, with a few names
// and a comment from the "parser".
inline void StandardParse(FileDocument& document) {
  document.AddSegment(32, 0x401000, 0, 0x4000, 0x4000);
  document.AddSegment(32, 0x405000, 0x4000, 0x4000, 0x4000);
  document.AddSegment(0, 0x410000, 0x8000, 0x8000, 0x8000);
  document.Names().AddName(0x401000, u"start");
  document.Names().AddName(0x405000, u"second_code");
  document.LineComments().SetComment(0x401000, u"entry point");
}

inline std::vector<std::uint8_t> FileBytes(std::uint8_t seed = 1) {
  std::vector<std::uint8_t> bytes(0x10000);
  std::uint32_t x = seed * 2654435761u + 1;
  for (auto& b : bytes) {
    x = x * 1103515245u + 12345u;
    b = static_cast<std::uint8_t>(x >> 16);
  }
  return bytes;
}

// One opened document over path with its keeper of statePath.
class OpenedDocument {
 public:
  OpenedDocument(const std::string& path, const std::string& statePath, bool restore = true,
                 Parse parse = StandardParse) {
    DocumentServices services = test_support::IdleServices();
    services.makeParseRunner = [parse](FileDocument& d) { return std::make_unique<SyncRunner>(d, parse); };
    services.makeReferences = [](FileDocument& d) { return ReferScan::Make(d); };
    services.makeStringScan = [](FileDocument& d) { return ScanStringzThread::Make(d); };
    document_ = FileDocument::Create(&window_, services);
    if (!statePath.empty()) {
      auto keeper = std::make_unique<StateKeeper>(*document_, statePath, restore);
      keeper_ = keeper.get();
      document_->SetSavedState(std::move(keeper));
    }
    started_ = test_support::StartIdleDocument(*document_, path, parser_, 32);
    // The window answers the parse-run end with FinishParse.
    document_->CompleteParserRun(0);
  }
  ~OpenedDocument() { document_.reset(); }

  bool Started() const { return started_; }
  FileDocument& Doc() { return *document_; }
  StateKeeper* Keeper() { return keeper_; }
  std::string LogText() const {
    std::string text;
    for (const LogLine& line : document_->GetLog().Lines()) text += line.text.ToUtf8() + "\n";
    return text;
  }
  void Close(StateCloseChoice choice = StateCloseChoice::kKeep) {
    if (keeper_ != nullptr) keeper_->Close(choice);
    document_->Close();
  }

 private:
  test_support::IdleParser parser_;
  HeadlessWindow window_;
  std::unique_ptr<FileDocument> document_;
  StateKeeper* keeper_ = nullptr;
  bool started_ = false;
};

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A fresh folder under /tmp, removed with its files.
class TempFolder {
 public:
  TempFolder() {
    char pattern[] = "/tmp/kvstate-XXXXXX";
    path_ = mkdtemp(pattern) != nullptr ? std::string(pattern) + "/" : std::string();
  }
  ~TempFolder() {
    if (!path_.empty()) std::system(("rm -rf '" + path_ + "'").c_str());
  }
  const std::string& Path() const { return path_; }
  // Names of the files in the folder that start with prefix, sorted.
  std::vector<std::string> Files(const std::string& prefix) const {
    std::vector<std::string> names;
    if (DIR* dir = opendir(path_.c_str())) {
      while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        // A state's WAL goes with it; it is not another file.
        const bool wal = name.size() > 4 && name.compare(name.size() - 4, 4, "-wal") == 0;
        if (name.rfind(prefix, 0) == 0 && !wal) names.push_back(name);
      }
      closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  std::string path_;
};

}  // namespace kv::state_test
