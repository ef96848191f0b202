// A document for line tests: a temporary file with chosen bytes, opened with
// a parser that never runs, the real decode engine and region table, and
// segments added by the test.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "document/file_document.h"
#include "document/headless_window.h"
#include "listing/diza.h"
#include "listing/diza_line.h"
#include "../support/idle_document.h"

namespace kv::testing_listing {

// The virtual part of a segment reads as 0xCC.
class LineDocument : public test_support::IdleDocument {
 public:
  // A document over a file holding bytes; codeSize 16, 32 or 64 makes a
  // decoder, 0 opens the file as data.
  explicit LineDocument(const std::vector<std::uint8_t>& bytes, std::int32_t codeSize = 32)
      : IdleDocument(::testing::TempDir() + "korvane-line-XXXXXX", bytes, 0xCC) {
    Open(test_support::IdleServices(), codeSize);
  }

  FileDocument* operator->() { return document_.get(); }

  // A body line of the region record (address, attributes) ending at
  // regionEnd, moved to lineAddress.
  std::unique_ptr<BDizaBodyLine> Line(Address regionStart, std::uint32_t attributes, Address regionEnd,
                                      Address lineAddress) {
    std::unique_ptr<BDizaBodyLine> line =
        MakeDizaBodyLine(document_.get(), Diza{regionStart, attributes}, regionEnd);
    if (line != nullptr) line->SetAddress(lineAddress);
    return line;
  }
};

inline std::string Utf8(const StringW& text) { return text.ToUtf8(); }

}  // namespace kv::testing_listing
