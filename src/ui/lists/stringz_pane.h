// StringzPane ("Strings"): the document's found strings by address, with the
// number of references into each string and its text, filtered by the
// lower-cased text typed into the filter line. Shift+Delete removes the
// current string from the found strings through the string scan, whose
// journal keeps the removal for the saved state. A double-click on the
// address goes to the string. Reads under the strings lock (the reference
// counts under the reference lock inside it). Interface thread.
#pragma once

#include "ui/lists/b_multi_filter_list.h"
#include "ui/listing/zone_text.h"

namespace kv {
class ScanStringzThread;
struct STRINGZ_DATA;
}  // namespace kv

namespace kv::ui {

class StringzPane final : public BMultiFilterList {
  Q_OBJECT

 public:
  enum Column : std::uint32_t { kAddress = 1, kRefs = 2, kText = 3 };
  static constexpr int kTextChars = 512;

  explicit StringzPane(QWidget* parent = nullptr);

  // The found string of row; false when there is none.
  bool RowAt(std::int32_t row, STRINGZ_DATA* out) const;
  ReentrantLock* Lock() const override;
  void OnRowDoubleClick(std::uint32_t column, std::int32_t row, int x) override;
  bool AcceptsChar(char16_t c) const override { return c >= 32; }
  // Removes the current row's string (Shift+Delete); false when none.
  bool RemoveCurrent();

 protected:
  bool FillListRow(std::int32_t row) override;
  bool RefillsOn(std::uint32_t id) const override;
  std::int32_t RecordCount() const override;
  std::int64_t RecordKey(std::int32_t record) const override;
  void RebuildRows(ListRows& rows) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  ScanStringzThread* Strings() const;

  std::shared_ptr<ZoneNumberHexAdapt> address_;
  std::shared_ptr<ZoneNumberInt> refs_;
  std::shared_ptr<BZoneString> text_;
};

}  // namespace kv::ui
