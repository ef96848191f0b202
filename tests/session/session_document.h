// A document for the session tests: a temporary file of chosen bytes opened
// with a parser that never runs, the real decode engine, region table,
// reference scan and find state, references enabled; the test adds the
// segments and the marks. Go-to messages that reach the listing are kept.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "document/file_document.h"
#include "document/messages.h"
#include "document/parse_record.h"
#include "scans/find_state.h"
#include "scans/refer_scan.h"
#include "../support/idle_document.h"

namespace kv::testing_session {

class SessionDocument : public test_support::IdleDocument {
 public:
  // codeSize 0 opens the file as data (no decoder).
  explicit SessionDocument(const std::vector<std::uint8_t>& bytes, std::int32_t codeSize = 32)
      : IdleDocument(::testing::TempDir() + "korvane-session-XXXXXX", bytes) {
    DocumentServices services = test_support::IdleServices();
    services.makeReferences = [](FileDocument& d) { return ReferScan::Make(d); };
    services.makeFindResults = [](FileDocument& d) { return FindState::Make(d); };
    Open(services, codeSize, kFileFlagRefers);
    Window().Queue().SetListing([this](const Message& message) {
      if (message.id != kMsgGoToAddress) return;
      const auto high = static_cast<std::uint64_t>(message.wParam) << 32;
      goTos_.push_back(static_cast<Address>(high | (static_cast<std::uint64_t>(message.lParam) & 0xFFFFFFFFu)));
    });
  }

  ~SessionDocument() { Window().Queue().SetListing(nullptr); }

  FindResult& Results(int slot) { return FindState::Of(Doc())->Result(slot); }
  ReferScan& Refs() { return *ReferScan::Of(Doc()); }
  // The addresses of the go-to messages the listing received.
  const std::vector<Address>& GoTos() const { return goTos_; }

 private:
  std::vector<Address> goTos_;
};

}  // namespace kv::testing_session
