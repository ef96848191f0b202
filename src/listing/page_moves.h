// PageMoves: the moves of the listing pager over one WalkPage.
//
// The listing has no line numbers, so every scroll request is a walk from the
// page's top position: line up and down move the cursor and scroll by one line
// at the page's edges, page up and down walk a page's worth of lines, top and
// bottom stand on the first line and the last page, the wheel moves three
// lines a notch (120 units; a negative rotation goes down), and a go-to puts
// the cursor on the target's row, scrolling only when the target is not on the
// page (then the target stands a third of the rows down). A go-to to an
// address first records the cursor's position in the document's back history;
// going back reads that history and records nothing. The walks skip closed
// collapses like every DizaWalk; a go-to first opens the collapses that hide
// its target.
//
// Each move holds the markup lock while it walks: it refills the page from
// its top (the markup may have changed since the last fill), moves, and fills
// again, so the page is ready to draw afterwards. The object only binds the
// document, the page and its shape (rows, whether on-line comment lines are
// shown); the listing window makes one per request on the interface thread
// and, after a go-to, tells the document that the current line moved.
#pragma once

#include <cstdint>

#include "document/diza_pos.h"
#include "foundation/types.h"
#include "listing/walk_page.h"

namespace kv {

class FileDocument;

class PageMoves {
 public:
  // Units of wheel rotation per notch, and lines per notch.
  static constexpr std::int32_t kWheelNotch = 120;
  static constexpr std::int32_t kWheelLines = 3;

  // rows below 1 count as 1.
  PageMoves(FileDocument& document, WalkPage& page, std::int32_t rows, bool onlineLines = true);

  // The first line, cursor on row 0.
  void Top();
  // The last page: the last line on the last row (on the row after the
  // listing's lines when it has fewer lines than the page has rows).
  void Bottom();
  // The cursor one row up; on row 0 the top one line back instead.
  void LineUp();
  // The cursor one row down; on the last row the top one line on instead,
  // when the page has a next-page position. Nothing at the end of the listing.
  void LineDown();
  // A page of lines back; the cursor on the line just above the old top. On
  // the first page only the cursor moves, to row 0.
  void PageUp();
  // The next page's top becomes the top, cursor on row 0; on the last page
  // the cursor goes to the last line.
  void PageDown();
  // Line moves for a wheel rotation (see WheelLines).
  void Wheel(std::int32_t rotation);
  // Lines down for a wheel rotation: 3 per 120 units, down for a negative
  // rotation (a negative result is lines up); a part of a notch moves the
  // lines it is worth, rounded toward zero.
  static std::int32_t WheelLines(std::int32_t rotation);

  // The scroll bar: the range is the bytes of all segments, the thumb of a
  // top the bytes of the segments below its address (gaps between segments
  // take no room). ThumbTo makes the top the first line of the address that
  // many bytes into the segments, clamped to [lowest address, highest address
  // - 1]; an address hidden in a closed collapse gives the collapse's first
  // line. The cursor keeps its row.
  std::int64_t Range() const;
  std::int64_t Thumb() const;
  void ThumbTo(std::int64_t thumb);

  // Goes to position: the collapses around its address are opened, the
  // cursor is placed on its row, and the page scrolls only when the position
  // is not on it. Returns true when the page shows the position.
  bool GoTo(const DIZA_POS& position);
  // Goes to the line that holds address (its first line; when a line of
  // that address is on the page already, the first such row), after
  // recording the cursor's position in the back history. False, and nothing
  // recorded, when no line holds the address.
  bool GoToAddress(Address address);
  // Goes to the next entry of the back history; false when it is empty.
  bool GoBack();

 private:
  // Fills the page with its rows from its top.
  void Fill();
  std::int32_t LastRow() const { return rows_ - 1; }
  void StepUp();
  void StepDown();
  // Row of position among the visible rows, or -1.
  std::int32_t RowOf(const DIZA_POS& position) const;
  // First visible row whose address is address, or -1.
  std::int32_t RowOfAddress(Address address) const;
  // Makes target the top's row a third down the page, fills, and puts the
  // cursor on it.
  void ScrollTo(const DIZA_POS& target);

  FileDocument& document_;
  WalkPage& page_;
  std::int32_t rows_;
  bool onlineLines_;
};

}  // namespace kv
