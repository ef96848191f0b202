// A document for line tests: a temporary file with chosen bytes, opened with
// a parser that never runs, the real decode engine and region table, and
// segments added by the test.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "decode/decode_engine_ia32.h"
#include "document/file_document.h"
#include "document/headless_window.h"
#include "listing/diza.h"
#include "listing/diza_line.h"

namespace kv::testing_listing {

class IdleParser final : public DocumentParser {
 public:
  StringW Title() const override { return u"Idle"; }
  bool IsBusy() const override { return false; }
  void OnFileOpen(ParseRecord&) override {}
  bool ParseFile(ParseRecord&) override { return true; }
  void OnFileClose(ParseRecord&) override {}
  void ReleaseFileState(ParseRecord&) override {}
  // The virtual part of a segment reads as 0xCC.
  std::int32_t ReadVirtual(ParseRecord&, Address, std::uint8_t* buffer, std::int32_t count) override {
    for (std::int32_t i = 0; i < count; ++i) buffer[i] = 0xCC;
    return count;
  }
};

// Accepts a run and never reports back: the test adds the segments itself.
class IdleRunner final : public ParseRunner {
 public:
  bool RunParser(DocumentParser&, std::int32_t) override { return true; }
  bool Running() const override { return false; }
  ParseOutcome Outcome() const override { return {}; }
};

class LineDocument {
 public:
  // A document over a file holding bytes; codeSize 16, 32 or 64 makes a
  // decoder, 0 opens the file as data.
  explicit LineDocument(const std::vector<std::uint8_t>& bytes, std::int32_t codeSize = 32) {
    std::string pattern = ::testing::TempDir() + "korvane-line-XXXXXX";
    const int fd = mkstemp(pattern.data());
    if (fd >= 0) {
      path_ = pattern;
      if (!bytes.empty() && write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) path_.clear();
      close(fd);
    }
    DocumentServices services;
    services.makeParseRunner = [](FileDocument&) { return std::make_unique<IdleRunner>(); };
    services.makeDecoder = [](FileDocument& d, std::int32_t bits) {
      return std::make_unique<DecodeEngineIa32>(&d, bits);
    };
    services.makeRegions = [](FileDocument& d) { return DizaTable::Make(d); };
    document_ = FileDocument::Create(&window_, services);
    OpenRequest request;
    request.record = std::make_unique<ParseRecord>(StringW::FromUtf8(path_));
    request.record->SetCodeSize(static_cast<std::uint16_t>(codeSize));
    request.record->SetProcessor(kProcessorX86);
    request.mainParser = &parser_;
    started_ = document_->Start(request);
  }
  ~LineDocument() {
    document_.reset();
    if (!path_.empty()) unlink(path_.c_str());
  }

  bool Started() const { return started_; }
  FileDocument& Doc() { return *document_; }
  FileDocument* operator->() { return document_.get(); }
  DizaTable& Table() { return *DizaTable::Of(*document_); }
  HeadlessWindow& Window() { return window_; }

  // A body line of the region record (address, attributes) ending at
  // regionEnd, moved to lineAddress.
  std::unique_ptr<BDizaBodyLine> Line(Address regionStart, std::uint32_t attributes, Address regionEnd,
                                      Address lineAddress) {
    std::unique_ptr<BDizaBodyLine> line =
        MakeDizaBodyLine(document_.get(), Diza{regionStart, attributes}, regionEnd);
    if (line != nullptr) line->SetAddress(lineAddress);
    return line;
  }

 private:
  std::string path_;
  IdleParser parser_;
  HeadlessWindow window_;
  std::unique_ptr<FileDocument> document_;
  bool started_ = false;
};

inline std::string Utf8(const StringW& text) { return text.ToUtf8(); }

}  // namespace kv::testing_listing
