// BMultiFilterList: a list with a filter edit line (control 60913) above
// its rows. Every change of the edit's text rebuilds the matching rows
// (session/list_rows.h: lower-cased containment, narrowing while the user
// types on); with an empty text the rows are the collection itself. A key
// the pane does not accept in its filter (AcceptsChar) is dropped. Across
// every rebuild the current row keeps its place when its record is found
// again near where it was. Interface thread.
#pragma once

#include <QLineEdit>
#include <cstdint>

#include "session/list_rows.h"
#include "ui/lists/b_multi_list.h"

namespace kv::ui {

class BMultiFilterList : public BMultiList {
  Q_OBJECT

 public:
  static constexpr int kFilterId = 60913;

  explicit BMultiFilterList(QWidget* parent = nullptr);
  ~BMultiFilterList() override;

  QLineEdit* FilterEdit() const { return filter_; }
  const ListRows& Filter() const { return rows_; }
  // Whether c belongs in this pane's filter.
  virtual bool AcceptsChar(char16_t c) const = 0;

  std::int32_t RowCount() const override { return rows_.Count(RecordCount()); }
  void Refill() override;

 protected:
  // The records of the collection (read under Lock).
  virtual std::int32_t RecordCount() const = 0;
  // The key (address) of record, -1 for none.
  virtual std::int64_t RecordKey(std::int32_t record) const = 0;
  // Rebuilds rows_ over the collection (under Lock); the filter is set.
  virtual void RebuildRows(ListRows& rows) = 0;
  // The current row moved: its record becomes the place to keep.
  void Moved() override { RememberPlace(); }
  // The record shown in row, -1 when none.
  std::int32_t RecordOfRow(std::int32_t row) const { return rows_.RecordOf(row, RecordCount()); }
  // Rebuilds after the collection's order changed; the place is not kept.
  void Reorder();

  ListRows rows_;

 private:
  void FilterChanged(const QString& text);
  // Takes the current row's record as the place to keep.
  void RememberPlace();
  // Rebuild keeping the place.
  void Rebuild();

  QLineEdit* filter_;
  static constexpr std::int32_t kNoStandIn = -2;
  std::int32_t placeRecord_ = -1;
  std::int64_t placeKey_ = -1;
  // The current row chosen because the place was not found, kNoStandIn
  // when the current row is the user's.
  std::int32_t standIn_ = kNoStandIn;
};

}  // namespace kv::ui
