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

// The walk of a fill, which also knows the next line start of the listing
// with collapses unfolded (the gutter mark of a line inside a collapse
// depends on it).
class RowWalk final : public DizaWalk {
 public:
  using DizaWalk::DizaWalk;
  Address UnfoldedNextLineStart() { return NextLineStartOf(position_.address); }
};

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

void ClearRow(PageRow& row) {
  row.position = kEmptyPosition;
  row.group = 0;
  row.kind = "";
  row.address = AddressText();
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

void FillBody(FileDocument& document, RowWalk& walk, const PageRowOptions& options, bool anyBookmark,
              PageRow& row) {
  BDizaBodyLine* line = walk.BodyLine();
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
  if (options.colors) {
    row.colors.resize(row.text.size());
    line->TextColors(row.colors.data());
  }
  const char* kind = DizaLineKindName(line->Attributes());
  if (*kind != '\0') row.kind = kind;
  CommentLineInto(document.OnlineComments().TextAt(address), 0, &row.online);
  row.regionStart = line->RegionStart() == address;
  if (anyBookmark) row.bookmark = document.Bookmarks().BookmarkColour(address, length);
  row.cells = TextCellsOf(*line, length);
}

// anyBookmark: the document has a bookmark (asked once per fill, under the
// bookmark lock that the fill holds).
void FillRow(FileDocument& document, RowWalk& walk, const PageRowOptions& options, bool anyBookmark,
             PageRow& row) {
  ClearRow(row);
  const DIZA_POS& at = walk.Position();
  row.position = at;
  row.group = DizaLineGroup(at.line);
  row.kind = DizaLineKindName(at.line);
  row.address = document.TextOf(at.address);
  const std::uint32_t index = DizaLineIndex(at.line);
  switch (row.group) {
    case kDizaComment:
      CommentLineInto(document.LineComments().TextAt(at.address), index, &row.text);
      break;
    case kDizaName:
      if (const char16_t* name = document.Names().NameTextAt(at.address, static_cast<std::int32_t>(index))) {
        row.text.assign(name);
      }
      break;
    case kDizaOnline:
      // The first line stands on the body line; these are the lines after it.
      CommentLineInto(document.OnlineComments().TextAt(at.address), index + 1, &row.text);
      break;
    default:
      FillBody(document, walk, options, anyBookmark, row);
      break;
  }
  if (options.colors && !row.IsBody()) row.colors.assign(row.text.size(), kBodyColorText);

  // Last, as it may move the walker's line object to another region.
  const CollapseTable& collapses = document.Collapses();
  if (const _COLLAPSE* collapse = collapses.Innermost(at.address)) {
    row.collapse = CollapseMarkIn(collapses, *collapse, at, [&] {
      std::uint32_t word = 0;
      if (walk.LineSet().NextWord(at.line, &word)) return at.address;
      // On-line comment lines the page leaves out still follow the body line.
      if (!options.onlineLines && row.IsBody() && !collapses.IsClosed(at.address) &&
          document.OnlineComments().LineCount(at.address) > 0) {
        return at.address;
      }
      return walk.UnfoldedNextLineStart();
    });
  }
}

}  // namespace

Address PageRow::ByteAtTextColumn(std::int32_t column) const {
  if (cells.stride <= 0 || column < cells.first) return kNoAddress;
  const std::int32_t i = (column - cells.first) / cells.stride;
  return static_cast<std::size_t>(i) < bytes.size() ? position.address + i : kNoAddress;
}

std::int32_t PageRows::Fill(FileDocument& document, const DIZA_POS& top, std::int32_t count,
                            const PageRowOptions& options, PageRowMarks* marks) {
  count_ = std::max<std::int32_t>(count, 1);
  if (rows_.size() < static_cast<std::size_t>(count_)) rows_.resize(static_cast<std::size_t>(count_));
  RowWalk walk(document);
  LockGuard bookmarks(document.Bookmarks().Lock());
  walk.SetOnlineLines(options.onlineLines);
  walk.SetPosition(top);
  const bool anyBookmark = document.Bookmarks().Count() > 0;
  std::int32_t lines = 0;
  for (std::int32_t i = 0; i < count_; ++i) {
    if (i > 0) walk.Next();
    PageRow& row = rows_[static_cast<std::size_t>(i)];
    if (walk.IsEmpty()) {
      ClearRow(row);
      continue;
    }
    FillRow(document, walk, options, anyBookmark, row);
    ++lines;
  }
  walk.Next();
  next_ = walk.Position();
  if (marks != nullptr) marks->Mark(document, std::span<PageRow>(rows_.data(), static_cast<std::size_t>(count_)));
  return lines;
}

}  // namespace kv
