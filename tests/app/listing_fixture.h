// A listing window of about twenty rows over an idle document (no parser
// runs): a code segment at kListingCode and a data segment at kListingData,
// each of 0x800 bytes of the given file; the document's messages for the
// listing reach the pane through the headless window's queue.
#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QPoint>
#include <cstdint>
#include <string>
#include <vector>

#include "support/idle_document.h"
#include "ui/listing/file_diza_pane.h"

namespace kv::test {

inline constexpr Address kListingCode = 0x1000;
inline constexpr Address kListingData = 0x2000;

class ListingDocument final : public kv::test_support::IdleDocument {
 public:
  // tag names the temporary file ("korvane-<tag>-XXXXXX").
  ListingDocument(const std::vector<std::uint8_t>& bytes, const std::string& tag)
      : IdleDocument(QDir::tempPath().toStdString() + "/korvane-" + tag + "-XXXXXX", bytes) {
    Open(kv::test_support::IdleServices(), 32);
    ok = Started() && Code(kListingCode, 0, 0x800) && Data(kListingData, 0x800, 0x800);
  }
  bool ok = false;
};

struct ListingWindow {
  ListingDocument document;
  kv::ui::FileDizaPane pane;

  ListingWindow(const std::vector<std::uint8_t>& bytes, const std::string& tag) : document(bytes, tag) {
    pane.resize(900, 420);
    pane.AttachDocument(&document.Doc());
    auto deliver = [this](const kv::Message& message) { pane.OnMessage(message); };
    document.Window().Queue().SetListing(deliver);
    document.Window().Queue().AddDescendant(deliver);
    pane.show();
    pane.Page().Top();
    pane.AfterMove();
  }
  Address RowAddress(int row) { return pane.Page().Row(row).position.address; }
  // The middle of row at widget x.
  QPoint RowPoint(int row, int x) const {
    return QPoint(x, pane.RowsRect().top() + row * pane.RowHeight() + pane.RowHeight() / 2);
  }
};

}  // namespace kv::test
