// DizaPage: the listing's pager. The listing has no line numbers, so each
// request is a walk from the top position (PageMoves); afterwards the page's
// rows are made in one walk (PageRows) with the scans' marks, ready to draw.
//
// The scroll bar's numbers are bytes: the range is the bytes of all
// segments, the position the bytes of the segments below the top, the page
// the bytes the visible rows cover. The track shows a line at each boundary
// between two segments. The selection is the listing's line selection with
// its Shift rule (PageSelection). Interface thread; every move and fill
// takes the document's locks for its walk.
#pragma once

#include <cstdint>
#include <vector>

#include "listing/page_rows.h"
#include "listing/page_selection.h"
#include "listing/walk_page.h"
#include "scans/scan_row_marks.h"
#include "ui/listing/b_scroll_pager.h"

namespace kv {
class FileDocument;
}

namespace kv::ui {

class DizaPage final : public BScrollPager {
 public:
  void SetDocument(FileDocument* document);
  FileDocument* Document() const { return document_; }
  void SetOnlineLines(bool shown) { onlineLines_ = shown; }
  // Forgets every position, the cursor and the selection.
  void Reset();

  void Top() override;
  void Bottom() override;
  void LineUp() override;
  void LineDown() override;
  void PageUp() override;
  void PageDown() override;
  void ThumbTo(std::int64_t thumb) override;
  bool IsRowBusy(std::int32_t) const override { return false; }
  std::int64_t RowKey(std::int32_t row) const override;
  bool IsCursorRow(std::int32_t row) const override { return row == page_.Cursor(); }
  int RowMark(std::int32_t row) const override;
  std::int64_t ExtraSize() const override { return 0; }
  void DrawTrack(QPainter& painter, const QRect& track, const QRect& thumb) override;
  std::int64_t Range() const override;
  void SyncThumb() override;
  std::int64_t First() const override;
  std::int64_t Last() const override;
  void Lines(std::int32_t lines) override;
  void SetRows(std::int32_t rows) override;
  // The bytes from the top to the next page's top (to the end on the last).
  std::int64_t PageUnits() const override;

  // Goes to the line of address (history recorded, a third down when it
  // is not on the page); false when no line holds it.
  bool GoToAddress(Address address);
  bool GoTo(const DIZA_POS& position);
  bool GoBack();
  // A region record took a new form (0x5E14): applied under the markup
  // lock, the top follows it when it stands on that record; false when
  // nothing changed.
  bool ApplyShowAs(const DIZA_POS& change);
  // Makes row the cursor (clicks).
  void SetCursor(std::int32_t row);
  std::int32_t Cursor() const { return page_.Cursor(); }

  // Walks the page again and remakes its rows (markup changed, resize).
  void Fill();
  std::int32_t Rows() const { return state_.page; }
  const PageRow& Row(std::int32_t i) const { return rows_.Row(i); }
  // Bytes of row i with file data behind them.
  int FileBytes(std::int32_t i) const { return fileBytes_[static_cast<std::size_t>(i)]; }
  const WalkPage& Page() const { return page_; }
  const DIZA_POS& CursorPosition() const { return page_.Row(page_.Cursor()); }

  PageSelection& Selection() { return selection_; }
  const PageSelection& Selection() const { return selection_; }

  // Fills done since the document was set (the tests count repaints by it).
  std::int64_t Fills() const { return fills_; }

 private:
  template <typename Move>
  void Moved(Move move);
  void MakeRows();

  FileDocument* document_ = nullptr;
  WalkPage page_;
  PageRows rows_;
  PageSelection selection_;
  ScanRowMarks marks_;
  std::vector<int> fileBytes_;
  bool onlineLines_ = true;
  std::int64_t fills_ = 0;
};

}  // namespace kv::ui
