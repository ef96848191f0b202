// PageRows: the fill walk and the fields of each row.
#include "listing/page_rows.h"

#include <algorithm>

#include "document/file_document.h"
#include "listing/diza.h"
#include "listing/diza_line.h"
#include "listing/diza_line_set.h"
#include "listing/diza_walk.h"
#include "listing/walk_line_text.h"

namespace kv {

namespace {

// Line index of a comment text split at line feeds (a run of them is one
// separator), carriage returns left out; empty when the text has fewer lines.
void CommentLineInto(const char16_t* text, std::uint32_t index, std::u16string* out) {
  out->clear();
  if (text == nullptr) return;
  const char16_t* p = text;
  for (std::uint32_t i = 0; i < index; ++i) {
    while (*p != 0 && *p != u'\n') ++p;
    if (*p == 0) return;
    while (*p == u'\n') ++p;
  }
  for (; *p != 0 && *p != u'\n'; ++p) {
    if (*p != u'\r') out->push_back(*p);
  }
}

// The row of no line; address false: the caller sets the address text.
void ClearRow(PageRow& row, bool address = true) {
  row.position = kEmptyPosition;
  row.group = 0;
  row.kind = "";
  if (address) {
    row.address.SetWidth(0);
    row.address.Format(kNoAddress);
  }
  row.bytes.clear();
  row.text.clear();
  row.colors.clear();
  row.online.clear();
  row.made = true;
  row.regionStart = false;
  row.bookmark = -1;
  row.collapse = kMarkNone;
  row.references = 0;
  row.finds[0] = RowFindMark{};
  row.finds[1] = RowFindMark{};
  row.cells = RowTextCells{};
}

// The byte cells of the body text in character columns, from the line's own
// cell answers over cells one unit wide. The stride of a one-byte line is the
// first column that no longer names its byte.
RowTextCells TextCellsOf(BDizaBodyLine& line, std::int32_t length) {
  static constexpr CellGeometry kUnit{0, 0, 1, 1};
  static constexpr std::int32_t kWidestStride = 8;
  RowTextCells cells;
  CellBox first;
  if (length <= 0 || !line.CellRect(kUnit, 0, &first)) return cells;
  cells.first = first.left;
  cells.width = first.right - first.left;
  CellBox second;
  if (line.CellRect(kUnit, 1, &second)) {
    cells.stride = second.left - first.left;
    return cells;
  }
  const Address address = line.GetAddress();
  for (std::int32_t column = first.left + 1; column <= first.left + kWidestStride; ++column) {
    if (line.AddressAt(kUnit, column, 0) != address) {
      cells.stride = column - first.left;
      break;
    }
  }
  return cells;
}

}  // namespace

Address PageRow::ByteAtTextColumn(std::int32_t column) const {
  if (cells.stride <= 0 || column < cells.first) return kNoAddress;
  const std::int32_t i = (column - cells.first) / cells.stride;
  return static_cast<std::size_t>(i) < bytes.size() ? position.address + i : kNoAddress;
}

// --- the cursor ----------------------------------------------------------------

PageRowCursor::PageRowCursor(FileDocument& document, const DIZA_POS& top, const PageRowOptions& options)
    : document_(document), options_(options), walk_(document), bookmarks_(document.Bookmarks().Lock()) {
  // Asked once: a document without bookmarks spares every row the question.
  anyBookmark_ = document.Bookmarks().Count() > 0;
  walk_.SetOnlineLines(options.onlineLines);
  walk_.SetPosition(top);
}

void PageRowCursor::FillBody(PageRow& row) {
  BDizaBodyLine* line = walk_.BodyLine();
  if (line == nullptr) {
    row.made = false;
    return;
  }
  const Address address = row.position.address;
  line->MakeText();
  const std::int32_t length = line->LineLength();
  const std::uint8_t* bytes = line->Bytes();
  row.bytes.assign(bytes, bytes + length);
  row.text.assign(line->Text());
  if (options_.colors) {
    row.colors.resize(row.text.size());
    line->TextColors(row.colors.data());
  }
  const char* kind = DizaLineKindName(line->Attributes());
  if (*kind != '\0') row.kind = kind;
  if (document_.OnlineComments().Count() != 0) {
    CommentLineInto(document_.OnlineComments().TextAt(address), 0, &row.online);
  }
  row.regionStart = line->RegionStart() == address;
  if (anyBookmark_) row.bookmark = document_.Bookmarks().BookmarkColour(address, length);
  if (options_.cells) row.cells = TextCellsOf(*line, length);
}

CollapseMark PageRowCursor::GutterMark(const PageRow& row) {
  const CollapseTable& collapses = document_.Collapses();
  const _COLLAPSE* collapse = collapses.Innermost(row.position.address);
  if (collapse == nullptr) return kMarkNone;
  const DIZA_POS& at = row.position;
  return CollapseMarkIn(collapses, *collapse, at, [&] {
    std::uint32_t word = 0;
    if (walk_.LineSet().NextWord(at.line, &word)) return at.address;
    // On-line comment lines the page leaves out still follow the body line.
    if (!options_.onlineLines && row.IsBody() && !collapses.IsClosed(at.address) &&
        document_.OnlineComments().LineCount(at.address) > 0) {
      return at.address;
    }
    return walk_.UnfoldedNextLineStart();
  });
}

void PageRowCursor::Fill(PageRow& row) {
  if (walk_.IsEmpty()) {
    ClearRow(row);
    return;
  }
  ClearRow(row, false);
  const DIZA_POS& at = walk_.Position();
  row.position = at;
  row.group = DizaLineGroup(at.line);
  row.kind = DizaLineKindName(at.line);
  row.address.SetWidth(document_.AddressWidth());
  row.address.Format(at.address);
  const std::uint32_t index = DizaLineIndex(at.line);
  switch (row.group) {
    case kDizaComment:
      CommentLineInto(document_.LineComments().TextAt(at.address), index, &row.text);
      break;
    case kDizaName:
      if (const char16_t* name = document_.Names().NameTextAt(at.address, static_cast<std::int32_t>(index))) {
        row.text.assign(name);
      }
      break;
    case kDizaOnline:
      // The first line stands on the body line; these are the lines after it.
      CommentLineInto(document_.OnlineComments().TextAt(at.address), index + 1, &row.text);
      break;
    default:
      FillBody(row);
      break;
  }
  if (options_.colors && !row.IsBody()) row.colors.assign(row.text.size(), kBodyColorText);
  // Last, as it may move the walker's line object to another region.
  row.collapse = GutterMark(row);
}

// --- the page ------------------------------------------------------------------

std::int32_t PageRows::Fill(FileDocument& document, const DIZA_POS& top, std::int32_t count,
                            const PageRowOptions& options, PageRowMarks* marks) {
  count_ = std::max<std::int32_t>(count, 1);
  if (rows_.size() < static_cast<std::size_t>(count_)) rows_.resize(static_cast<std::size_t>(count_));
  PageRowCursor cursor(document, top, options);
  std::int32_t lines = 0;
  for (std::int32_t i = 0; i < count_; ++i) {
    if (i > 0) cursor.Next();
    cursor.Fill(rows_[static_cast<std::size_t>(i)]);
    lines += cursor.IsEmpty() ? 0 : 1;
  }
  cursor.Next();
  next_ = cursor.Position();
  if (marks != nullptr) marks->Mark(document, std::span<PageRow>(rows_.data(), static_cast<std::size_t>(count_)));
  return lines;
}

}  // namespace kv
