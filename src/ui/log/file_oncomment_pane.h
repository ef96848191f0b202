// FileOncommentPane: the on-line comments beside the listing, one row per
// listing row.
//
// The listing's page already carries, for each body row, the first line of
// its address's on-line comment; the pane shows those texts in rows of the
// listing's height, its first row level with the listing's first row, and
// follows every move of the listing (its states signal comes once per burst
// of moves). The wheel over the pane scrolls the listing. Interface thread.
#pragma once

#include <QString>
#include <memory>
#include <vector>

#include "ui/document_view.h"
#include "ui/listing/b_multi_zone.h"
#include "ui/listing/glyph_cache.h"
#include "ui/listing/zone_text.h"

namespace kv {
class Options;
}

namespace kv::ui {

class FileDizaPane;

class FileOncommentPane final : public BMultiZone, public DocumentView {
  Q_OBJECT

 public:
  static constexpr std::uint32_t kCommentZone = 17;

  explicit FileOncommentPane(QWidget* parent = nullptr);

  void AttachDocument(FileDocument* document) override;
  void OnMessage(const Message& message) override;
  // The listing the rows come from (null: none).
  void SetListing(FileDizaPane* listing);
  // Takes the listing's rows again.
  void Sync();
  void ApplyOptions(const Options& options);

  // The texts shown, one per listing row.
  const std::vector<QString>& Texts() const { return texts_; }

 protected:
  BZoneLine* FillRow(int row) override;
  BZoneLine* FirstLine() override { return &line_; }
  int LayoutLines(int width) override;
  QColor RowBackground(int row) const override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  FileDocument* document_ = nullptr;
  FileDizaPane* listing_ = nullptr;
  GlyphCache font_;
  BZoneLine line_;
  std::shared_ptr<ZoneComment> comment_;
  ScrollPagerPage pager_;
  QWidget* spacer_;
  QColor background_;
  std::vector<QString> texts_;
};

}  // namespace kv::ui
