// GlobalNamePane ("Names"): the document's names by address or by name (a
// click on either caption), with the kind mark ('F' for a function the
// reference scan named), filtered by the lower-cased text typed into the
// filter line. Rows are the name store's own indexes (no copy of a name is
// made), read under the name lock. A double-click on the address goes
// there. Interface thread.
#pragma once

#include "document/global_name.h"
#include "session/list_rows.h"
#include "ui/lists/b_multi_filter_list.h"
#include "ui/listing/zone_text.h"

namespace kv::ui {

class GlobalNamePane final : public BMultiFilterList {
  Q_OBJECT

 public:
  enum Column : std::uint32_t { kAddress = 1, kMark = 2, kName = 3 };

  explicit GlobalNamePane(QWidget* parent = nullptr);

  // The name of row (its text points into the store), or address -1.
  NAME_DATA RowAt(std::int32_t row) const;
  NameOrder Order() const { return order_; }
  ReentrantLock* Lock() const override;
  void SortBy(std::uint32_t column) override;
  void OnRowDoubleClick(std::uint32_t column, std::int32_t row, int x) override;
  bool AcceptsChar(char16_t c) const override;

 protected:
  bool FillListRow(std::int32_t row) override;
  bool RefillsOn(std::uint32_t id) const override;
  std::int32_t RecordCount() const override;
  std::int64_t RecordKey(std::int32_t record) const override;
  void RebuildRows(ListRows& rows) override;

 private:
  NAME_DATA Record(std::int32_t record) const;

  NameOrder order_ = NameOrder::kAddress;
  std::shared_ptr<ZoneNumberHexAdapt> address_;
  std::shared_ptr<BZoneString> mark_, name_;
};

}  // namespace kv::ui
