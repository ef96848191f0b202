// A document for the scan tests: a temporary file of chosen bytes, opened
// with a parser that never runs, the real decode engine, region table,
// reference scan and string scan; segments are added by the test.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "decode/decode_engine_ia32.h"
#include "document/file_document.h"
#include "document/headless_window.h"
#include "listing/diza.h"
#include "scans/scan_stringz_thread.h"

namespace kv::testing_scan {

class IdleParser final : public DocumentParser {
 public:
  StringW Title() const override { return u"Idle"; }
  bool IsBusy() const override { return false; }
  void OnFileOpen(ParseRecord&) override {}
  bool ParseFile(ParseRecord&) override { return true; }
  void OnFileClose(ParseRecord&) override {}
  void ReleaseFileState(ParseRecord&) override {}
  std::int32_t ReadVirtual(ParseRecord&, Address, std::uint8_t* buffer, std::int32_t count) override {
    for (std::int32_t i = 0; i < count; ++i) buffer[i] = 0;
    return count;
  }
};

class IdleRunner final : public ParseRunner {
 public:
  bool RunParser(DocumentParser&, std::int32_t) override { return true; }
  bool Running() const override { return false; }
  ParseOutcome Outcome() const override { return {}; }
};

// Extra factories a test may set before the document is made.
struct ScanServices {
  std::function<std::unique_ptr<DocumentReferences>(FileDocument&)> makeReferences;
};

class ScanDocument {
 public:
  ScanDocument(const std::vector<std::uint8_t>& bytes, std::int32_t codeSize, std::uint32_t flags,
               Address base = 0x400000, const ScanServices& extra = {}) {
    std::string pattern = ::testing::TempDir() + "korvane-scan-XXXXXX";
    const int fd = mkstemp(pattern.data());
    if (fd >= 0) {
      path_ = pattern;
      std::size_t done = 0;
      while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) {
          path_.clear();
          break;
        }
        done += static_cast<std::size_t>(n);
      }
      close(fd);
    }
    DocumentServices services;
    services.makeParseRunner = [](FileDocument&) { return std::make_unique<IdleRunner>(); };
    services.makeDecoder = [](FileDocument& d, std::int32_t bits) {
      return std::make_unique<DecodeEngineIa32>(&d, bits);
    };
    services.makeRegions = [](FileDocument& d) { return DizaTable::Make(d); };
    services.makeStringScan = [](FileDocument& d) { return ScanStringzThread::Make(d); };
    services.makeReferences = extra.makeReferences;
    document_ = FileDocument::Create(&window_, services);
    OpenRequest request;
    request.record = std::make_unique<ParseRecord>(StringW::FromUtf8(path_));
    request.record->SetCodeSize(static_cast<std::uint16_t>(codeSize));
    request.record->SetProcessor(kProcessorX86);
    request.record->SetFlags(flags);
    request.record->SetBaseAddress(base);
    request.mainParser = &parser_;
    started_ = document_->Start(request);
  }
  ~ScanDocument() {
    document_.reset();
    if (!path_.empty()) unlink(path_.c_str());
  }

  bool Started() const { return started_; }
  FileDocument& Doc() { return *document_; }
  DizaTable& Table() { return *DizaTable::Of(*document_); }
  ScanStringzThread& Strings() { return *ScanStringzThread::Of(*document_); }

  bool Code(Address start, std::int64_t offset, std::int64_t size) {
    return document_->AddSegment(document_->Record()->CodeSize(), start, offset, size, size);
  }
  bool Data(Address start, std::int64_t offset, std::int64_t size) {
    return document_->AddSegment(0, start, offset, size, size);
  }

  std::vector<std::string> LogLines() const {
    std::vector<std::string> lines;
    for (const LogLine& line : document_->GetLog().Lines()) lines.push_back(line.text.ToUtf8());
    return lines;
  }

 private:
  std::string path_;
  IdleParser parser_;
  HeadlessWindow window_;
  std::unique_ptr<FileDocument> document_;
  bool started_ = false;
};

}  // namespace kv::testing_scan
