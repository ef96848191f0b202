// A document for region and maker tests: a temporary file of chosen bytes,
// opened with a parser that never runs, the real decode engine and region
// table, segments added by the test, and references and a string list that
// record what the makers ask of them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "document/file_document.h"
#include "document/headless_window.h"
#include "listing/diza.h"
#include "../support/idle_document.h"

namespace kv::testing_maker {

struct Range {
  Address start;
  Address end;
  friend bool operator==(const Range&, const Range&) = default;
};

// The reference scan as the makers see it: a busy range, the removed and
// rescanned ranges.
class FakeReferences final : public DocumentReferences {
 public:
  void StartScan() override {}
  std::int32_t RemoveRange(Address start, Address end) override {
    removed.push_back({start, end});
    return 0;
  }
  bool IsBusy(Address start, Address end) override { return busy.start < end && start < busy.end; }
  void RescanRange(Address start, Address end) override { rescanned.push_back({start, end}); }

  Range busy{0, 0};
  std::vector<Range> removed;
  std::vector<Range> rescanned;
};

struct FoundString {
  Address address;
  std::int32_t length;
  std::int32_t type;
  friend bool operator==(const FoundString&, const FoundString&) = default;
};

class FakeStrings final : public DocumentStringScan {
 public:
  void StartScan() override {}
  void AddString(Address address, std::int32_t length, std::int32_t type) override {
    added.push_back({address, length, type});
  }
  std::vector<FoundString> added;
};

using Records = std::vector<std::pair<Address, std::uint32_t>>;

class MakerDocument : public test_support::IdleDocument {
 public:
  // A document over bytes; codeSize 16, 32 or 64 gives it a decoder, 0 opens
  // the file as data. flags go to the parse record (kFileFlagRefers enables
  // the references). Log() holds the lines written after the start.
  explicit MakerDocument(const std::vector<std::uint8_t>& bytes, std::int32_t codeSize = 32,
                         std::uint32_t flags = 0)
      : IdleDocument(::testing::TempDir() + "korvane-maker-XXXXXX", bytes) {
    DocumentServices services = test_support::IdleServices();
    services.makeReferences = [this](FileDocument&) {
      auto references = std::make_unique<FakeReferences>();
      references_ = references.get();
      return references;
    };
    services.makeStringScan = [this](FileDocument&) {
      auto strings = std::make_unique<FakeStrings>();
      strings_ = strings.get();
      return strings;
    };
    Open(services, codeSize, flags);
  }

  FakeReferences& References() { return *references_; }
  FakeStrings& Strings() { return *strings_; }

  Records Snapshot() const {
    Records records;
    const DizaTable& table = *DizaTable::Of(*document_);
    for (std::int32_t i = 0; i < table.Count(); ++i) records.emplace_back(table.At(i).address, table.At(i).attributes);
    return records;
  }

 private:
  FakeReferences* references_ = nullptr;
  FakeStrings* strings_ = nullptr;
};

inline constexpr std::uint32_t kCode32 = DizaCodeRecord(32);
inline constexpr std::uint32_t kDump = kDizaDumpRecord;
inline constexpr std::uint32_t kEnd = kDizaEndMark;

}  // namespace kv::testing_maker
