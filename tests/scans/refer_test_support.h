// A document for the scan tests: a temporary file of chosen bytes, opened
// with a parser that never runs, the real decode engine, region table,
// reference scan and string scan; segments are added by the test.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "document/file_document.h"
#include "document/headless_window.h"
#include "listing/diza.h"
#include "scans/scan_stringz_thread.h"
#include "../support/idle_document.h"

namespace kv::testing_scan {

// Extra factories a test may set before the document is made.
struct ScanServices {
  std::function<std::unique_ptr<DocumentReferences>(FileDocument&)> makeReferences;
};

class ScanDocument : public test_support::IdleDocument {
 public:
  ScanDocument(const std::vector<std::uint8_t>& bytes, std::int32_t codeSize, std::uint32_t flags,
               Address base = 0x400000, const ScanServices& extra = {})
      : IdleDocument(::testing::TempDir() + "korvane-scan-XXXXXX", bytes) {
    DocumentServices services = test_support::IdleServices();
    services.makeStringScan = [](FileDocument& d) { return ScanStringzThread::Make(d); };
    services.makeReferences = extra.makeReferences;
    Open(services, codeSize, flags, base);
  }

  ScanStringzThread& Strings() { return *ScanStringzThread::Of(*document_); }

  // Every log line, those of the start included.
  std::vector<std::string> LogLines() const {
    std::vector<std::string> lines;
    for (const LogLine& line : document_->GetLog().Lines()) lines.push_back(line.text.ToUtf8());
    return lines;
  }
};

}  // namespace kv::testing_scan
