/*
 * Draws the dump's hex and character columns over a per-byte mark vector that the caller owns and
 * each zone holds only as a pointer set by SetRow. Both columns paint mark backgrounds through
 * PaintDumpMarks before their glyphs, merging equal neighbours into one rectangle. The hex zone
 * then leaves its digits to BZoneDump, colouring them through ByteColor. The text zone draws its
 * characters itself, in runs of one colour.
 */
#include "ui/dump/dump_zones.h"

#include <algorithm>

namespace kv::ui {
namespace {

// A null vector, a negative index or an index past the end counts as unmarked.
bool Marked(const std::vector<std::uint8_t>* marks, int i, std::uint8_t bit) {
  return marks != nullptr && i >= 0 && i < static_cast<int>(marks->size()) && ((*marks)[static_cast<std::size_t>(i)] & bit) != 0;
}

}  // namespace

void PaintDumpMarks(QPainter& painter, const std::vector<std::uint8_t>& marks, int count, const QRect& cell,
                    int step, int trim, const DumpColors& colors) {
  // Bounded by both count and the vector's size, so short mark vectors are safe.
  for (int i = 0; i < count && i < static_cast<int>(marks.size()); ++i) {
    const std::uint8_t mark = marks[static_cast<std::size_t>(i)];
    // The selection wins over the cursor line: it is what the user made.
    const std::uint8_t bit = (mark & kDumpSelected) != 0 ? kDumpSelected : mark & kDumpCursor;
    if (bit == 0) continue;
    int end = i;
    // Extends the run while the next cell has the same effective bit. Marks 4,4,2,0 with step 10
    // give a 20-pixel selection rectangle, then a 10-pixel cursor rectangle.
    while (end + 1 < count && end + 1 < static_cast<int>(marks.size())) {
      const std::uint8_t next = marks[static_cast<std::size_t>(end + 1)];
      const std::uint8_t nextBit = (next & kDumpSelected) != 0 ? kDumpSelected : next & kDumpCursor;
      if (nextBit != bit) break;
      ++end;
    }
    // trim applies only when the run reaches the last cell. Three hex cells of step 18 ending the
    // row, with trim 2, give 3*18 - 2 = 52 pixels.
    const int width = (end - i + 1) * step - (end + 1 == count ? trim : 0);
    painter.fillRect(QRect(cell.left() + i * step, cell.top(), width, cell.height()),
                     bit == kDumpSelected ? colors.selected : colors.cursor);
    // The loop's ++i then resumes after the run.
    i = end;
  }
}

DumpHexZone::DumpHexZone(std::uint32_t id, GlyphCache* font, const DumpColors* colors)
    : BZoneDump(id, 1, kOwnFont | kNoClipMarks, font), colors_(colors) {
  // One byte wide until the pane's layout sets the row's byte count.
  margin_ = 6;
  SetByteCount(1);
}

void DumpHexZone::SetRow(const std::uint8_t* bytes, int count, const std::vector<std::uint8_t>* marks) {
  SetBytes(bytes, count);
  marks_ = marks;
}

QColor DumpHexZone::ByteColor(int i) const {
  return Marked(marks_, i, kDumpNoAddress) ? colors_->noAddress : colors_->text;
}

int DumpHexZone::Draw(ZonePaint& paint, const QRect& row) {
  if (hidden_) return 0;
  if (marks_ != nullptr) {
    // Each cell is two digits plus two pixels. A trim of 2 removes the gap after the last cell.
    PaintDumpMarks(paint.painter, *marks_, ByteCount(), CellRect(row), 2 * (CharExtents() + 1), 2, *colors_);
  }
  return BZoneDump::Draw(paint, row);
}

DumpTextZone::DumpTextZone(std::uint32_t id, GlyphCache* font, const DumpColors* colors)
    : BZoneChar(id, 1, kOwnFont | kNoClipMarks, font), colors_(colors) {
  margin_ = 5;
  SetByteCount(1);
}

void DumpTextZone::SetByteCount(int bytes) {
  chars_ = bytes;
  // Both the maximum and current width follow the byte count.
  maxWidth_ = width_ = WidthForChars(bytes);
}

void DumpTextZone::SetRow(const std::uint8_t* bytes, int count, const std::vector<std::uint8_t>* marks) {
  text_.resize(count);
  QChar* out = text_.data();
  for (int i = 0; i < count; ++i) out[i] = bytes[i] >= 0x20 && bytes[i] < 0x7F ? QChar(bytes[i]) : QChar(u'.');
  marks_ = marks;
}

int DumpTextZone::ByteAt(int x) const {
  // x is made relative to the first character cell; a hidden zone hits nothing.
  const int offset = x - left_ - margin_;
  if (offset < 0 || hidden_) return -1;
  // max(1, ...) avoids division by zero before a font has width.
  const int byte = offset / std::max(1, CharExtents());
  return byte < static_cast<int>(text_.size()) ? byte : -1;
}

int DumpTextZone::Draw(ZonePaint& paint, const QRect& row) {
  if (hidden_) return 0;
  const QRect cell = CellRect(row);
  if (cell.width() <= 0 || font_ == nullptr) return 0;
  const int w = CharExtents();
  // Draws only the characters whose whole cells fit in the cell rectangle.
  const int count = std::min(static_cast<int>(text_.size()), cell.width() / std::max(1, w));
  if (marks_ != nullptr) PaintDumpMarks(paint.painter, *marks_, count, cell, w, 0, *colors_);
  paint.painter.setFont(font_->Font());
  const int y = cell.top() + (cell.height() - font_->Height()) / 2;
  // One run per colour: bytes with and without an address alternate rarely.
  for (int i = 0; i < count;) {
    const bool noAddress = Marked(marks_, i, kDumpNoAddress);
    int end = i + 1;
    while (end < count && Marked(marks_, end, kDumpNoAddress) == noAddress) ++end;
    paint.painter.setPen(noAddress ? colors_->noAddress : colors_->text);
    // Each run is drawn as one string starting at its first cell.
    font_->Draw(paint.painter, cell.left() + i * w, y, text_.mid(i, end - i));
    i = end;
  }
  // The drawn width is the visible cells plus a margin on each side.
  return count * w + 2 * margin_;
}

}  // namespace kv::ui
