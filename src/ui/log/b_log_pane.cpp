/*
 * Implements a log view over a rolling line store: roll_ keeps at most capacity lines and counts
 * those it has dropped. Each line therefore has a running number, the dropped count plus its
 * index, which stays fixed as older lines fall off. A stored line may begin with a style character
 * from 1 to 6 that chooses a font and colour, and lines in the marked style are also noted in the
 * pager. A single LogLine zone is refilled for each visible row. The selection is two ends, each a
 * running line and a column, and is cleared once both of its lines are dropped.
 */
#include "ui/log/b_log_pane.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMouseEvent>
#include <algorithm>

#include "config/command_ids.h"
#include "ui/qt_text.h"

namespace kv::ui {

BLogPane::LogLine::LogLine(GlyphCache* font)
    : text_(std::make_shared<ZoneStringPreset>(kTextZone, kLineChars, BZone::kStretch | BZone::kOwnFont, font)) {
  text_->SetMargin(3);
  Add(text_);
}

int BLogPane::LogLine::StyleOf(std::u16string_view stored) {
  // A first character from 1 to 6 is a style code: a line stored as character 3 followed by "abc"
  // has style 3 and shows "abc". Anything else, empty text included, is style 0 and shown whole.
  return !stored.empty() && stored.front() >= 1 && stored.front() <= 6 ? stored.front() : 0;
}

void BLogPane::LogLine::Fill(std::u16string_view stored) {
  const int style = StyleOf(stored);
  if (style != 0) stored.remove_prefix(1);
  text_->ClearParts();
  text_->AddPart(style, ToQString(stored));
}

BLogPane::BLogPane(std::int64_t capacity, QWidget* parent)
    : BMultiZone(parent), roll_(capacity), line_(&fonts_[0]), strip_(new BButtonParade) {
  strip_->AddClick(kCmdCopyToClipboard, "Copy to clipboard");
  strip_->AddClick(kCmdLogClear, "Log clear");
  connect(strip_, &BButtonParade::command, this, [this](std::uint32_t id) { Command(id); });
  SetStrip(strip_);
  const QFont font = FixedFont(QString(), 9);
  // Every style starts with the same 9-point fixed font in black.
  for (int style = 0; style < kStyles; ++style) SetStyle(style, font, Qt::black);
  SetPager(&pager_);
}

void BLogPane::SetStyle(int style, const QFont& font, QColor color) {
  // Styles outside 0..kStyles-1 are ignored.
  if (style < 0 || style >= kStyles) return;
  GlyphCache& cache = fonts_[static_cast<std::size_t>(style)];
  cache.SetFont(font);
  line_.Text().SetPreset(style, &cache, color);
  if (style == 0) line_.Text().SetTextColor(color);
  if (style == kMarkedStyle) pager_.SetMarkColor(color);
  // The row height is the tallest height among all the style fonts plus one pixel, so it is at
  // least 2.
  int height = 1;
  for (const GlyphCache& each : fonts_) height = std::max(height, each.Height());
  SetRowHeight(height + 1);
}

void BLogPane::SetColors(QColor background, QColor selected) {
  background_ = background;
  selected_ = selected;
  update();
}

std::u16string_view BLogPane::StoredLine(std::int64_t running) const {
  // Subtracting the dropped count turns a running number into a store index: with 100 lines
  // dropped, running 105 is index 5. Lines already dropped or not yet stored read as empty.
  const std::int64_t index = running - roll_.DroppedCount();
  if (index < 0 || index >= roll_.LineCount()) return {};
  return roll_.Line(static_cast<std::int32_t>(index));
}

std::int64_t BLogPane::YlineIndex(std::int64_t key) const {
  // Clamps into 0..LineCount(), so a key before the store gives 0 and a key past it gives the
  // count.
  return std::clamp<std::int64_t>(key - roll_.DroppedCount(), 0, roll_.LineCount());
}

std::int64_t BLogPane::FirstShown() const {
  const std::int64_t key = pager_.TopKey();
  // Until the pager has a top key, the view starts at the oldest line still kept.
  return key >= 0 ? key : roll_.DroppedCount();
}

bool BLogPane::Store(std::u16string_view text, bool continueLine) {
  bool stored = false;
  // A pending style applies only to a new line: it is stored as a leading character and then
  // cleared. A continuation instead appends unstyled text to the current line.
  if (pendingStyle_ != 0 && !continueLine) {
    std::u16string styled(1, static_cast<char16_t>(pendingStyle_));
    styled.append(text);
    pendingStyle_ = 0;
    stored = roll_.Append(styled, false);
  } else {
    stored = roll_.Append(text, continueLine);
  }
  const std::int32_t count = roll_.LineCount();
  // Checks the last line after the append, so a line in kMarkedStyle gets a pager mark under its
  // running number.
  if (stored && count > 0 && LogLine::StyleOf(roll_.Line(count - 1)) == kMarkedStyle) {
    pager_.AddMark(roll_.DroppedCount() + count - 1);
  }
  return stored;
}

void BLogPane::Appended(bool wasAtEnd) {
  pager_.Sync(wasAtEnd);
  // Selected lines that were dropped take the selection with them.
  if (anchor_.line >= 0 && std::max(anchor_.line, other_.line) < roll_.DroppedCount()) anchor_ = other_ = {};
  AfterMove();
}

void BLogPane::AddLine(std::u16string_view text, bool continueLine) {
  // ShowsLast is read before storing, so the pager keeps following the end only if it already was
  // at the end.
  const bool wasAtEnd = ShowsLast();
  Store(text, continueLine);
  Appended(wasAtEnd);
}

void BLogPane::SetCapacity(std::int64_t capacity) {
  // An unchanged capacity does nothing; a new capacity may drop lines, so the pager and the
  // selection are synced again.
  if (capacity == roll_.Capacity()) return;
  const bool wasAtEnd = ShowsLast();
  roll_.SetCapacity(capacity);
  Appended(wasAtEnd);
}

void BLogPane::ClearLog() {
  roll_.Clear();
  anchor_ = other_ = {};
  pager_.ClearMarks();
  // Syncs the pager without following the end, then returns the view to the top.
  Appended(false);
  pager_.Top();
  AfterMove();
}

bool BLogPane::Command(std::uint32_t id) {
  switch (id) {
    case kCmdCopyToClipboard: {
      const QString text = SelectedText();
      // An empty selection leaves the clipboard untouched, but the command still counts as
      // handled.
      if (!text.isEmpty()) QGuiApplication::clipboard()->setText(text);
      return true;
    }
    case kCmdLogClear:
      ClearLog();
      return true;
    default:
      return false;
  }
}

void BLogPane::Select(std::int64_t anchorLine, int anchorColumn, std::int64_t otherLine, int otherColumn) {
  // Negative columns are clamped to 0.
  anchor_ = {anchorLine, std::max(0, anchorColumn)};
  other_ = {otherLine, std::max(0, otherColumn)};
  update();
}

bool BLogPane::IsSelected(std::int64_t line) const {
  // A negative anchor line means nothing is selected; otherwise every line between the two ends is
  // selected, in either order.
  return anchor_.line >= 0 && line >= std::min(anchor_.line, other_.line) && line <= std::max(anchor_.line, other_.line);
}

QString BLogPane::SelectedText() const {
  if (anchor_.line < 0) return {};
  const auto shown = [](std::u16string_view stored) {
    if (BLogPane::LogLine::StyleOf(stored) != 0) stored.remove_prefix(1);
    return stored;
  };
  // Two ends on one line at different columns copy the characters between them: columns 7 and 3
  // give the text from 3 up to 7, clipped to the line's length.
  if (anchor_.line == other_.line && anchor_.column != other_.column) {
    const std::u16string_view text = shown(StoredLine(anchor_.line));
    const std::size_t from = std::min<std::size_t>(text.size(), static_cast<std::size_t>(std::min(anchor_.column, other_.column)));
    const std::size_t to = std::min<std::size_t>(text.size(), static_cast<std::size_t>(std::max(anchor_.column, other_.column)));
    return ToQString(text.substr(from, to - from));
  }
  // Otherwise whole lines are copied, clipped to the lines still stored and joined by CRLF; a
  // plain click, with both ends at one point, copies that whole line.
  const std::int64_t first = std::max(std::min(anchor_.line, other_.line), roll_.DroppedCount());
  const std::int64_t last = std::min(std::max(anchor_.line, other_.line), roll_.DroppedCount() + roll_.LineCount() - 1);
  QStringList lines;
  for (std::int64_t line = first; line <= last; ++line) lines << ToQString(shown(StoredLine(line)));
  return lines.join(QStringLiteral("\r\n"));
}

BZoneLine* BLogPane::FillRow(int row) {
  const std::int64_t running = pager_.RowKey(row);
  // Rows past the stored lines have no key and draw nothing.
  if (running < 0) return nullptr;
  line_.Fill(StoredLine(running));
  return &line_;
}

int BLogPane::LayoutLines(int width) {
  line_.Layout(0, width - 1);
  return 0;  // long lines are cut with the clip mark, never scrolled to
}

QColor BLogPane::RowBackground(int row) const {
  const std::int64_t running = pager_.RowKey(row);
  return running >= 0 && IsSelected(running) ? selected_ : background_;
}

int BLogPane::ColumnAt(int x) const {
  const ZoneStringPreset& zone = line_.Text();
  // The column is the x position, after LineX, minus the zone's left edge and margin, divided by
  // style 0's cell width, which is at least 1. With left 0, margin 3, 7-pixel cells and LineX
  // giving 24, the column is 3.
  return std::max(0, (LineX(x) - zone.Left() - zone.Margin()) / std::max(1, fonts_[0].CellWidth()));
}

void BLogPane::mousePressEvent(QMouseEvent* event) {
  // The press position is kept because PressRow receives only the row.
  pressX_ = static_cast<int>(event->position().x());
  BMultiZone::mousePressEvent(event);
}

void BLogPane::PressRow(int row, Qt::KeyboardModifiers keys) {
  const std::int64_t running = pager_.RowKey(row);
  if (running < 0) return;
  const End end{running, ColumnAt(pressX_)};
  // Shift extends an existing selection; a plain press starts a new selection at the clicked
  // point.
  if ((keys & Qt::ShiftModifier) != 0 && anchor_.line >= 0) other_ = end;
  else anchor_ = other_ = end;
  update();
}

void BLogPane::DragRow(int row, int x) {
  // Dragging does nothing until a press has started a selection, or while the log is empty.
  if (anchor_.line < 0 || roll_.LineCount() == 0) return;
  // Below the last line the drag reaches the last line.
  std::int64_t running = pager_.RowKey(row);
  if (running < 0) running = YlineKey(roll_.LineCount() - 1);
  other_ = {running, std::max(0, (x - line_.Text().Left() - line_.Text().Margin()) / std::max(1, fonts_[0].CellWidth()))};
  update();
}

}  // namespace kv::ui
