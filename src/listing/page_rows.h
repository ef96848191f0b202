// PageRows: the rows of one listing page, everything the zone lines paint,
// made in one walk.
//
// A page is a top position and a row count. Fill walks forward from the top
// with one DizaWalk (closed collapses folded, as the listing shows them) and
// leaves, per row: the position, the line group and kind name, the address
// text, for body lines the bytes, the text with one colour index per
// character, the first line of the on-line comment, whether a region starts
// at the address (the tick after the address zone), the bookmark colour of
// the line's bytes and the character columns of the byte cells of the text;
// for comment, name and on-line comment lines their text; for every line the
// collapse mark of the gutter. Rows past the end of the listing are empty
// rows (group 0, empty position). Next() is the position after the last row.
//
// Reference counts and find markers belong to the scans layer, which the
// listing does not include: Fill hands the made rows to a PageRowMarks, when
// one is given, before it lets the locks go, and the marks fill those fields.
//
// PageRowCursor is the same walk one row at a time, for a reader that uses
// each row before the next (the CLI prints a row and reuses it, so a long
// run of lines keeps one row hot in the cache instead of a page of them).
//
// Cost: the body line object is the walker's own (one per region, one
// decode per code line, no decoder clone per row); each row keeps its
// buffers from fill to fill, so a fill of a page of the same size allocates
// nothing once the rows have met their longest texts. The gutter mark asks
// for the next line only on lines inside a collapse.
//
// Locks, in the document's lock order: the walk holds the markup lock and
// the name lock for the whole fill; the bookmark lock is taken after them;
// the marks take the reference lock and the result list locks while the
// markup lock is still held. Fill runs on whichever thread owns the page (the
// interface thread for the window, the main thread for the CLI); the rows are
// that thread's and are valid until the next fill.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "document/diza_pos.h"
#include "foundation/address_text.h"
#include "foundation/types.h"
#include "listing/diza_walk.h"
#include "listing/mark_state.h"
#include "platform/lock.h"

namespace kv {

class FileDocument;

// The part of a line's text (a line find) or of its bytes (a hex find) that a
// result of one find slot covers; -1 starts mark nothing.
struct RowFindMark {
  std::int32_t textStart = -1;
  std::int32_t textLength = 0;
  std::int32_t byteStart = -1;
  std::int32_t byteCount = 0;
};

// Where the byte cells of a body text lie, in character columns: byte i
// covers columns [first + i * stride, first + i * stride + width). stride 0:
// the text has no byte cells (code, data and string lines).
struct RowTextCells {
  std::int32_t first = 0;
  std::int32_t width = 0;
  std::int32_t stride = 0;
};

struct PageRow {
  DIZA_POS position;
  std::uint32_t group = 0;  // the line group; 0 for a row past the end
  const char* kind = "";    // DizaLineKindName of the line ("" past the end)
  AddressText address;      // the address text ("" past the end)
  std::vector<std::uint8_t> bytes;   // body lines
  std::u16string text;               // body text, comment line, name, on-line line
  std::vector<std::uint8_t> colors;  // one palette index per unit of text (when asked for)
  std::u16string online;             // body lines: the first line of the on-line comment
  bool made = true;                  // false: a body line whose region record has no line kind
  bool regionStart = false;          // body lines: a region record stands at the address
  std::int64_t bookmark = -1;        // body lines: colour of the first bookmark in the bytes, -1 none
  CollapseMark collapse = kMarkNone;
  std::int32_t references = 0;       // body lines: references into the bytes (from the marks)
  RowFindMark finds[2];              // per find slot (from the marks)
  RowTextCells cells;                // body lines

  bool IsEmpty() const { return group == 0; }
  bool IsBody() const { return group >= 6 && group <= 14; }
  // The address of the byte under character column of the body text, or -1.
  Address ByteAtTextColumn(std::int32_t column) const;
};

// What the scans layer adds to made rows: reference counts and find markers.
// Mark is called once per fill with the markup lock held (so the rows cannot
// go stale while it runs); it takes its own locks, which come after the
// markup lock in the lock order.
class PageRowMarks {
 public:
  virtual ~PageRowMarks() = default;
  virtual void Mark(FileDocument& document, std::span<PageRow> rows) = 0;
};

struct PageRowOptions {
  bool onlineLines = true;  // walk the on-line comment lines (false while their pane is hidden)
  bool colors = true;       // fill the colour indexes of the texts
  bool cells = true;        // fill the byte cells of body texts (for clicks)
};

// One walk from top, a row at a time; holds the locks of a fill for its life.
class PageRowCursor {
 public:
  PageRowCursor(FileDocument& document, const DIZA_POS& top, const PageRowOptions& options = {});
  PageRowCursor(const PageRowCursor&) = delete;
  PageRowCursor& operator=(const PageRowCursor&) = delete;

  // True past the end of the listing (or when top leads to no line).
  bool IsEmpty() const { return walk_.IsEmpty(); }
  const DIZA_POS& Position() const { return walk_.Position(); }
  // Fills row with the line the cursor stands on; an empty row past the end.
  void Fill(PageRow& row);
  // One line down; false past the end.
  bool Next() { return walk_.Next(); }

 private:
  // The collapsing walk that also knows the next line start with collapses
  // unfolded (the gutter mark of a line inside a collapse depends on it).
  class Walk final : public DizaWalk {
   public:
    using DizaWalk::DizaWalk;
    Address UnfoldedNextLineStart() { return NextLineStartOf(position_.address); }
  };

  void FillBody(PageRow& row);
  CollapseMark GutterMark(const PageRow& row);

  FileDocument& document_;
  PageRowOptions options_;
  Walk walk_;            // the markup and name locks, first
  LockGuard bookmarks_;  // then the bookmark lock
  bool anyBookmark_;
};

class PageRows {
 public:
  // Fills count rows (at least 1) from top, normalised as the walk
  // normalises a position; rows past the end are empty. Returns the number of
  // rows that hold a line.
  std::int32_t Fill(FileDocument& document, const DIZA_POS& top, std::int32_t count,
                    const PageRowOptions& options = {}, PageRowMarks* marks = nullptr);

  std::int32_t Count() const { return count_; }
  const PageRow& Row(std::int32_t i) const { return rows_[static_cast<std::size_t>(i)]; }
  std::span<const PageRow> Rows() const { return {rows_.data(), static_cast<std::size_t>(count_)}; }
  // The position after the last row (empty when the listing ends on this page).
  const DIZA_POS& Next() const { return next_; }

 private:
  std::vector<PageRow> rows_;
  std::int32_t count_ = 0;
  DIZA_POS next_;
};

}  // namespace kv
