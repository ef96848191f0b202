// BMultiList: the row window of the list panes. Its rows are the records of
// one collection of the document, its columns the zones of one line
// (BMultiListLine), with a header row of captions above them.
//
// Only the visible rows are filled and drawn, each straight from the
// collection (FillListRow) while the pane's Lock is held for the whole
// paint, so a list of a million records costs what a list of twenty does.
// The pager (ListPager) numbers rows from 0 and keeps the current row: the
// keys move it and scroll it into view, the wheel and the scroll bar move
// only the view. Columns whose zone carries kSortable sort the list when
// their caption is clicked (SortBy); the sort column's caption is drawn
// pressed. Double-clicks go to OnRowDoubleClick with the column's id.
//
// Panes implement DocumentView: they refill on attach and on the messages
// of their collection, and take "ListFont", "ListBk", "ListTxt",
// "ListInfocus" and "ListOutfocus" from the options message. Interface
// thread.
#pragma once

#include <QString>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <vector>

#include "ui/document_view.h"
#include "ui/listing/b_multi_zone.h"
#include "ui/listing/b_scroll_pager.h"
#include "ui/listing/b_zone_line.h"
#include "ui/listing/glyph_cache.h"

class QVBoxLayout;

namespace kv {
class FileDocument;
class Options;
class ReentrantLock;
}  // namespace kv

namespace kv::ui {

class BButtonParade;
class ListHeader;

// The zones of a list row: one per column, each followed by a separator.
class BMultiListLine final : public BZoneLine {};

// Rows numbered from 0 with a current row.
class ListPager final : public ScrollPagerPage {
 public:
  void SetCount(std::int32_t rows);
  std::int32_t Count() const { return static_cast<std::int32_t>(state_.rangeEnd); }
  // The current row, -1 when the list is empty.
  std::int32_t Current() const { return current_; }
  // Makes row current and scrolls it into view.
  void SetCurrent(std::int32_t row);
  // The first visible row.
  std::int32_t TopRow() const { return static_cast<std::int32_t>(state_.position); }
  void ScrollTo(std::int64_t top) { Set(top); }

  void Top() override { SetCurrent(0); }
  void Bottom() override { SetCurrent(Count() - 1); }
  void LineUp() override { SetCurrent(current_ - 1); }
  void LineDown() override { SetCurrent(current_ + 1); }
  void PageUp() override { SetCurrent(current_ - state_.page); }
  void PageDown() override { SetCurrent(current_ + state_.page); }
  void Lines(std::int32_t lines) override { Set(state_.position + lines); }
  bool IsCursorRow(std::int32_t row) const override { return current_ >= 0 && TopRow() + row == current_; }

 private:
  std::int32_t current_ = -1;
};

class BMultiList : public BMultiZone, public DocumentView {
  Q_OBJECT

 public:
  // Zone flag: clicking the column's caption sorts by it.
  static constexpr std::uint32_t kSortable = 0x20000;

  explicit BMultiList(QWidget* parent = nullptr);
  ~BMultiList() override;

  // The number of rows shown.
  virtual std::int32_t RowCount() const = 0;
  // The lock of the collection (the document's), null without a document.
  virtual ReentrantLock* Lock() const = 0;
  virtual void OnRowDoubleClick(std::uint32_t column, std::int32_t row, int x) { (void)column, (void)row, (void)x; }
  virtual void SortBy(std::uint32_t column) { (void)column; }
  // Rebuilds the row set after the collection changed.
  virtual void Refill();

  // DocumentView.
  void AttachDocument(FileDocument* document) override;
  void OnMessage(const Message& message) override;

  FileDocument* Document() const { return document_; }
  ListPager& Rows() { return pager_; }
  const ListPager& Rows() const { return pager_; }
  BMultiListLine& Line() { return line_; }
  std::uint32_t SortColumn() const { return sortColumn_; }
  ListHeader* Header() const { return header_; }
  // The caption of column id ("" for none).
  QString Caption(std::uint32_t id) const;
  // The column under widget x (0 when none).
  std::uint32_t ColumnAt(int x) const;
  // Widget y of the middle of visible row.
  int RowY(int row) const { return RowsRect().top() + row * RowHeight() + RowHeight() / 2; }
  // The header's caption was clicked.
  void HeaderClicked(std::uint32_t column);
  void ApplyOptions(const Options& options);
  GlyphCache& ListFont() { return font_; }

 signals:
  // A double-click went to an address: the file window focuses its listing.
  void listingFocusWanted();

 protected:
  // Puts the values of row into the line's zones; false when there is no
  // such row. Called with Lock held.
  virtual bool FillListRow(std::int32_t row) = 0;
  // Whether the pane refills on message id (besides attach).
  virtual bool RefillsOn(std::uint32_t id) const { (void)id; return false; }
  // The pane's zones take the font and colours.
  virtual void ApplyListStyle() {}

  void AddColumn(const QString& caption, std::shared_ptr<BZone> zone);
  // A widget above the header (a button strip, a filter edit).
  void AddTopWidget(QWidget* widget);
  void SetSortColumn(std::uint32_t column) { sortColumn_ = column; }
  // The row count changed: the pager follows, the view repaints.
  void UpdateRows();
  QColor TextColor() const { return text_; }

  BZoneLine* FillRow(int row) override;
  BZoneLine* FirstLine() override { return &line_; }
  int LayoutLines(int width) override { return line_.Layout(0, width - 1); }
  QColor RowBackground(int row) const override;
  void PressRow(int row, Qt::KeyboardModifiers keys) override;
  void paintEvent(QPaintEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

  FileDocument* document_ = nullptr;

 private:
  struct Column {
    std::uint32_t id;
    QString caption;
  };

  ListPager pager_;
  BMultiListLine line_;
  std::vector<Column> columns_;
  QWidget* top_;
  QVBoxLayout* topLayout_;
  ListHeader* header_;
  GlyphCache font_;
  QColor background_, text_, infocus_, outfocus_;
  std::uint32_t sortColumn_ = 0;
};

// The header row: each column's caption over its zone, the sort column
// drawn pressed.
class ListHeader final : public QWidget {
  Q_OBJECT

 public:
  explicit ListHeader(BMultiList& list);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  BMultiList& list_;
};

}  // namespace kv::ui
