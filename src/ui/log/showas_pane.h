// ShowasPane: the "ShowAs" tab of the low pane, the current data line of the
// listing in each of its forms, one ShowasPaneLine row per form.
//
// The rows and what a key does come from the session's ShowAsPaneState; the
// pane follows the listing it is given (SetListing) on the cursor and
// selection messages, moves its current row with Up/Down and the mouse, and
// hands Enter (and any other character) to the line kind through the state.
// Interface thread.
#pragma once

#include <cstdint>
#include <memory>

#include "session/show_as_pane_state.h"
#include "ui/document_view.h"
#include "ui/listing/b_multi_zone.h"
#include "ui/listing/glyph_cache.h"
#include "ui/listing/zone_text.h"

namespace kv {
class MakerPane;
class Options;
}

namespace kv::ui {

class FileDizaPane;

// A row: the form's label (8 characters) and its value (256, stretched).
class ShowasPaneLine final : public BZoneLine {
 public:
  static constexpr std::uint32_t kLabelZone = 1;
  static constexpr std::uint32_t kValueZone = 2;
  explicit ShowasPaneLine(GlyphCache* font);
  void Fill(const SHOWAS_DATA& row);
  void SetColor(QColor color);
  const BZoneString& Label() const { return *label_; }
  const BZoneString& Value() const { return *value_; }

 private:
  std::shared_ptr<BZoneString> label_;
  std::shared_ptr<BZoneString> value_;
};

class ShowasPane final : public BMultiZone, public DocumentView {
  Q_OBJECT

 public:
  explicit ShowasPane(QWidget* parent = nullptr);

  void AttachDocument(FileDocument* document) override;
  void OnMessage(const Message& message) override;
  // The listing whose cursor line the pane follows (null: none), after each
  // burst of its moves (its states signal) and on the cursor messages.
  void SetListing(FileDizaPane* listing);
  // Shows the forms of the listing's cursor line now.
  void FollowListing();
  void ApplyOptions(const Options& options);

  const ShowAsPaneState& State() const { return state_; }
  void SetCurrentRow(int row);

 protected:
  BZoneLine* FillRow(int row) override;
  BZoneLine* FirstLine() override { return &line_; }
  int LayoutLines(int width) override;
  QColor RowBackground(int row) const override;
  void PressRow(int row, Qt::KeyboardModifiers keys) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void RowsChanged();

  FileDocument* document_ = nullptr;
  const MakerPane* listing_ = nullptr;
  FileDizaPane* dizaPane_ = nullptr;
  ShowAsPaneState state_;
  GlyphCache font_;
  ShowasPaneLine line_;
  ScrollPagerPage pager_;
  QColor background_, infocus_, outfocus_;
};

}  // namespace kv::ui
