/*
 * Draws the listing's image zones. ZoneIcon places a pixmap at the cell's left, vertically
 * centred. ZoneMultiColorIcon draws through a MultiColorIcon that it either owns or shares, in a
 * colour given as 0x00BBGGRR. ZoneBookmark uses the shared flag icons. BZoneIconList draws one
 * image picked by index from a list it only refers to, and ZoneRefers picks that index from a
 * reference count. ZoneCollapse draws gutter shapes by kind. Clicks turn into host commands or
 * collapse requests, and a visible zone reports width_ even when it draws nothing.
 */
#include "ui/listing/zone_icons.h"

#include "config/command_ids.h"
#include "ui/listing/listing_images.h"
#include "ui/multi_color_icon.h"

namespace kv::ui {

ZoneIcon::ZoneIcon(std::uint32_t id, int side, std::uint32_t flags) : BZone(id, side, flags), side_(side) {}

void ZoneIcon::DrawIcon(ZonePaint& paint, const QRect& row, const QPixmap& icon) const {
  if (icon.isNull()) return;
  const QRect cell = CellRect(row);
  // The icon is centred vertically: with a row height of 16 and a side of 12 it sits 2 pixels
  // below the top.
  paint.painter.drawPixmap(cell.left(), cell.top() + (cell.height() - side_) / 2, icon);
}

int ZoneIcon::Draw(ZonePaint& paint, const QRect& row) {
  if (hidden_) return 0;
  DrawIcon(paint, row, icon_);
  return width_;
}

ZoneMultiColorIcon::ZoneMultiColorIcon(std::uint32_t id, int side, const QString& resource, QColor base)
    : ZoneIcon(id, side), own_(std::make_unique<MultiColorIcon>(resource, base, side)), icons_(own_.get()) {}

ZoneMultiColorIcon::ZoneMultiColorIcon(std::uint32_t id, MultiColorIcon& shared)
    : ZoneIcon(id, shared.Size()), icons_(&shared) {}

void ZoneMultiColorIcon::SetIconSet(const QString& resource, QColor base) {
  // Replacing own_ destroys any icon set owned before. icons_ switches to the new one even if it
  // pointed at a shared set.
  own_ = std::make_unique<MultiColorIcon>(resource, base, side_);
  icons_ = own_.get();
}

int ZoneMultiColorIcon::Draw(ZonePaint& paint, const QRect& row) {
  if (hidden_) return 0;
  // A negative colour draws nothing, but the column keeps its width.
  if (color_ < 0) return width_;
  const QRect cell = CellRect(row);
  icons_->DrawCentered(paint.painter, cell.left(), cell.top(), cell.left() + side_, cell.top() + cell.height(),
                       ColorOf(static_cast<std::uint32_t>(color_)));
  return width_;
}

ZoneBookmark::ZoneBookmark(std::uint32_t id) : ZoneMultiColorIcon(id, FlagIcons()) {
  // The width is the flag side plus a margin on each side.
  width_ = maxWidth_ = kSide + 2 * kMargin;
  margin_ = kMargin;
}

void ZoneBookmark::OnClick(ZoneHost& host, int, int, Qt::KeyboardModifiers) { host.ZoneCommand(kCmdBookmarkToggle); }

BZoneIconList::BZoneIconList(std::uint32_t id, int width, const QVector<QPixmap>& images, std::uint32_t flags)
    : BZone(id, width, flags), images_(images) {}

int BZoneIconList::Draw(ZonePaint& paint, const QRect& row) {
  if (hidden_) return 0;
  const QRect cell = CellRect(row);
  // An index outside the list draws no image. The column is filled with the row background only
  // when kPaintEmpty is set.
  if (index_ < 0 || index_ >= images_.size()) {
    if ((flags_ & kPaintEmpty) != 0) paint.painter.fillRect(ColumnOf(row), paint.background);
    return width_;
  }
  const QPixmap& image = images_[index_];
  paint.painter.drawPixmap(cell.left(), cell.top() + (cell.height() - image.height()) / 2, image);
  return width_;
}

// 14 pixels wide with a 1-pixel margin, drawing the three arrow images.
ZoneRefers::ZoneRefers(std::uint32_t id) : BZoneIconList(id, 14, RefersImages()) { margin_ = 1; }

// A count of 1 gives image 0, 5 gives 1, 8 or more gives 2, and 0 or less gives -1, which draws
// nothing.
int ZoneRefers::ImageOf(std::int32_t references) {
  if (references <= 0) return -1;
  if (references == 1) return 0;
  return references < 8 ? 1 : 2;
}

void ZoneRefers::OnClick(ZoneHost& host, int, int, Qt::KeyboardModifiers) { host.ZoneCommand(kCmdReferences); }

ZoneCollapse::ZoneCollapse(std::uint32_t id) : BZone(id, kWidth) {}

int ZoneCollapse::Draw(ZonePaint& paint, const QRect& row) {
  if (hidden_) return 0;
  const QRect column = ColumnOf(row);
  const QColor gutter = ThemeColor(kSlotCollapseGutter);
  QPainter& painter = paint.painter;
  painter.setPen(gutter);
  // The centre of the 13-pixel column is 6 pixels in.
  const int cx = column.left() + kWidth / 2;
  const int cy = column.top() + column.height() / 2;
  const int half = 4;
  switch (kind_) {
    case 1:
    case 2: {
      painter.setBrush(Qt::NoBrush);
      // The box is 8×8 pixels around the centre, with a horizontal bar inset 2 pixels on each
      // side.
      painter.drawRect(cx - half, cy - half, 2 * half, 2 * half);
      painter.drawLine(cx - half + 2, cy, cx + half - 2, cy);
      if (kind_ == 1) {
        // Kind 1 adds a vertical bar to make a plus. Kind 2 instead runs a line from just below
        // the box to the row's bottom.
        painter.drawLine(cx, cy - half + 2, cx, cy + half - 2);
      } else {
        painter.drawLine(cx, cy + half + 1, cx, column.bottom());
      }
      break;
    }
    case 3:
      // Kind 3 is a full-height line through the row.
      painter.drawLine(cx, column.top(), cx, column.bottom());
      break;
    case 4:
      // Kind 4 runs from the top to the centre, then right to the column's edge.
      painter.drawLine(cx, column.top(), cx, cy);
      painter.drawLine(cx, cy, column.right() - 1, cy);
      break;
    default:
      break;
  }
  return width_;
}

void ZoneCollapse::OnClick(ZoneHost& host, int row, int, Qt::KeyboardModifiers) { host.ZoneToggleCollapse(row); }

void ZoneCollapse::OnDoubleClick(ZoneHost& host, int row, int, Qt::KeyboardModifiers keys) {
  // A double-click goes to an edge of the collapse: the end with Ctrl held, the start otherwise.
  host.ZoneCollapseEdge(row, (keys & Qt::ControlModifier) != 0);
}

}  // namespace kv::ui
