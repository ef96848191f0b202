// FileLogPane: the document's log in the low pane.
//
// The document keeps its log in the core (DocumentLog); the pane mirrors it
// into its own store of the same capacity (2^LogSizeShift x 1024
// characters), so both drop the same lines. Lines arrive on any thread; the
// file window only marks the log changed and calls LogChanged once per
// burst on the interface thread, which copies the lines added since the last
// call (and the text that completed the last one) under the log lock and
// repaints once outside it. Error lines (style 1) are drawn in the accent
// colour. Interface thread.
#pragma once

#include <cstdint>

#include "ui/document_view.h"
#include "ui/log/b_log_pane.h"

namespace kv {
class Options;
}

namespace kv::ui {

class FileLogPane final : public BLogPane, public DocumentView {
  Q_OBJECT

 public:
  explicit FileLogPane(QWidget* parent = nullptr);

  // DocumentView.
  void AttachDocument(FileDocument* document) override;
  void OnMessage(const Message& message) override;

  // Shows the document's lines added or completed since the last call.
  void LogChanged();
  void ApplyOptions(const Options& options);

 private:
  FileDocument* document_ = nullptr;
  std::int64_t nextLine_ = 0;    // the running number of the next line to copy
  std::int64_t lastLine_ = -1;   // the running number of the last line copied
  std::size_t lastLength_ = 0;   // how much of its text was copied
};

}  // namespace kv::ui
