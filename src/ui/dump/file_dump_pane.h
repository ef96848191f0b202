// FileDumpPane: the file's bytes by file offset, in the low pane.
//
// A row window over a DumpScrollPager whose position is the first byte of
// the page (any offset: the shift keys move it by one) and whose line step is
// the bytes of a row. The rules (the three column layouts, bytes per row,
// following the listing, the hover text, which bytes have an address) live
// in session/dump_layout; the pane reads the bytes through the core's
// OffsetCache and paints them. It follows the listing it is given
// (SetListing): after each burst of the listing's moves and on a cursor or
// selection message it marks the cursor line's and the selection's bytes
// and, unless it has the focus, brings the cursor's byte onto the page. Interface thread; reads take the document's
// markup lock for the segments.
#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "session/dump_layout.h"
#include "ui/document_view.h"
#include "ui/dump/dump_zones.h"
#include "ui/listing/b_button.h"
#include "ui/listing/b_multi_zone.h"
#include "ui/listing/glyph_cache.h"

namespace kv {
class MakerPane;
class OffsetCache;
class Options;
}

namespace kv::ui {

class FileDizaPane;

class FileDumpPane final : public BMultiZone, public DocumentView {
  Q_OBJECT

 public:
  // Zone ids of the row line.
  static constexpr std::uint32_t kAddressZone = 1;
  static constexpr std::uint32_t kHexZone = 2;
  static constexpr std::uint32_t kTextZone = 3;

  explicit FileDumpPane(QWidget* parent = nullptr);
  ~FileDumpPane() override;

  // DocumentView.
  void AttachDocument(FileDocument* document) override;
  void OnMessage(const Message& message) override;

  // The listing whose cursor and selection the pane follows (null: none);
  // the pane follows each burst of its moves (its states signal) besides
  // the cursor and selection messages.
  void SetListing(FileDizaPane* listing);
  // Follows the listing now (what the cursor and selection messages do).
  void FollowListing();
  // 411 and 412; false for any other id or without a document.
  bool Command(std::uint32_t id);
  void ApplyOptions(const Options& options);

  DumpColumns Columns() const { return columns_; }
  bool ShowsOffsets() const { return offsets_; }
  std::int64_t TopOffset() const;
  const DumpGeometry& Geometry() const { return geometry_; }
  const DumpListingMarks& Marks() const { return marks_; }
  BButtonParade* Strip() const { return strip_; }
  // The file offset of the byte under widget point p, or -1.
  std::int64_t OffsetAt(const QPoint& p) const;
  // The hover text of the byte under p; empty over no byte.
  QString HoverText(const QPoint& p) const;
  // The address column's text of row (empty past the file's end).
  QString AddressTextOf(int row) const;

 protected:
  BZoneLine* FillRow(int row) override;
  BZoneLine* FirstLine() override { return &line_; }
  int LayoutLines(int width) override;
  QColor RowBackground(int row) const override;
  void Moved() override;
  void keyPressEvent(QKeyEvent* event) override;
  bool event(QEvent* event) override;

 private:
  // The offset's hexadecimal text, as wide as the file's largest offset.
  QString OffsetText(std::int64_t offset) const;
  // The virtual address text, empty for none.
  QString AddressText(Address address) const;
  std::int64_t FileSize() const;
  void SetTop(std::int64_t top);
  void ApplyColumns();

  FileDocument* document_ = nullptr;
  const MakerPane* listing_ = nullptr;
  FileDizaPane* dizaPane_ = nullptr;
  std::unique_ptr<OffsetCache> cache_;
  DumpScrollPager pager_;
  GlyphCache dumpFont_;
  GlyphCache addressFont_;
  DumpColors colors_;
  QColor background_;
  BZoneLine line_;
  std::shared_ptr<BZoneString> address_;
  std::shared_ptr<DumpHexZone> hex_;
  std::shared_ptr<DumpTextZone> text_;
  BButtonParade* strip_;
  DumpColumns columns_ = DumpColumns::kHexAndText;
  bool offsets_ = false;
  DumpGeometry geometry_;
  DumpListingMarks marks_;
  int offsetChars_ = 8;
  std::vector<std::uint8_t> bytes_;
  std::vector<std::uint8_t> byteMarks_;
};

}  // namespace kv::ui
