// DetailsPane ("Details"): rows of a 256-character label and a 256-character
// value, marked in "DetailsMark". The pane exists and lists no rows.
// Interface thread.
#pragma once

#include "ui/lists/b_multi_list.h"

namespace kv::ui {

class DetailsPane final : public BMultiList {
  Q_OBJECT

 public:
  enum Column : std::uint32_t { kLabel = 1, kValue = 2 };
  explicit DetailsPane(QWidget* parent = nullptr);
  std::int32_t RowCount() const override { return 0; }
  ReentrantLock* Lock() const override { return nullptr; }

 protected:
  bool FillListRow(std::int32_t) override { return false; }
};

}  // namespace kv::ui
