// SegmentListPane ("Segments"): the document's segments in their order,
// with address, file offset, file size, size and name. A double-click on the
// address goes to the segment's start. Reads under the markup lock, which
// guards the segments. Interface thread.
#pragma once

#include "ui/lists/b_multi_list.h"
#include "ui/listing/zone_text.h"

namespace kv {
class KSegment;
}

namespace kv::ui {

class SegmentListPane final : public BMultiList {
  Q_OBJECT

 public:
  enum Column : std::uint32_t { kAddress = 1, kOffset = 2, kFileSize = 3, kSize = 4, kName = 5 };

  explicit SegmentListPane(QWidget* parent = nullptr);

  // The segment of row (read under Lock), or null.
  const KSegment* RowAt(std::int32_t row) const;
  std::int32_t RowCount() const override;
  ReentrantLock* Lock() const override;
  void OnRowDoubleClick(std::uint32_t column, std::int32_t row, int x) override;

 protected:
  bool FillListRow(std::int32_t row) override;
  bool RefillsOn(std::uint32_t id) const override;

 private:
  std::shared_ptr<ZoneNumberHexAdapt> address_, offset_, fileSize_, size_;
  std::shared_ptr<BZoneString> name_;
};

}  // namespace kv::ui
