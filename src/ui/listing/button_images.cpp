/*
 * Paints each button image with QPainter into a transparent square pixmap of the requested side.
 * ButtonImage picks the picture by command id and builds it from small helpers: letters, arrows, a
 * flag, a lens, panes and two dump pictures. An unknown id gets a plain outlined square. The
 * helpers work in the square's pixel coordinates, some offsets fixed pixels and others fractions
 * of side. GreyImage derives the disabled look from any such image pixel by pixel.
 */
#include "ui/listing/button_images.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>

#include "config/command_ids.h"

namespace kv::ui {
namespace {

const QColor kInk(32, 32, 32);
const QColor kBlue(27, 81, 224);
const QColor kRed(224, 0, 0);
const QColor kGreen(0, 150, 0);

void Label(QPainter& p, int side, const QString& text, QColor color) {
  QFont font("Sans");
  font.setStyleHint(QFont::SansSerif);
  // Labels of two or more characters get a smaller font so they fit; at side 16 the pixel size is
  // 9 instead of 12.
  font.setPixelSize(text.size() > 1 ? side * 9 / 16 : side * 12 / 16);
  font.setBold(true);
  p.setFont(font);
  p.setPen(color);
  p.drawText(QRect(0, 0, side, side), Qt::AlignCenter, text);
}

void Arrow(QPainter& p, int side, bool left, QColor color) {
  const int m = side / 2;
  QPolygon head;
  // The head is a triangle 5 pixels deep and 10 tall around the middle row m. At side 16, m is 8
  // and a left head spans x 2..7, y 3..13.
  if (left) head << QPoint(2, m) << QPoint(7, m - 5) << QPoint(7, m + 5);
  else head << QPoint(side - 3, m) << QPoint(side - 8, m - 5) << QPoint(side - 8, m + 5);
  p.setPen(Qt::NoPen);
  p.setBrush(color);
  p.drawPolygon(head);
  // The shaft is 3 pixels high, centred on m, and meets the head's base. At side 16 a left shaft
  // covers x 7..13 and a right one x 2..7.
  p.fillRect(left ? QRect(7, m - 1, side - 9, 3) : QRect(2, m - 1, side - 10, 3), color);
}

void Flag(QPainter& p, int side, QColor color) {
  p.setPen(kInk);
  p.drawLine(5, 2, 5, side - 2);
  p.setPen(color.darker(150));
  p.setBrush(color);
  // The pennant hangs from the pole at x 6 between rows 2 and 8 and points to x side-3 on row 5.
  // Its outline is a darker shade of the fill.
  p.drawPolygon(QPolygon({QPoint(6, 2), QPoint(side - 3, 5), QPoint(6, 8)}));
}

void Lens(QPainter& p, int side) {
  p.setPen(QPen(kInk, 2));
  p.setBrush(Qt::NoBrush);
  // The lens is a circle of diameter side/2 in the top left. The handle runs from just past its
  // lower right to 3 pixels from the corner.
  p.drawEllipse(QRect(2, 2, side / 2, side / 2));
  p.drawLine(side / 2 + 1, side / 2 + 1, side - 3, side - 3);
}

void Panes(QPainter& p, int side, bool low) {
  p.setPen(kInk);
  p.setBrush(Qt::NoBrush);
  p.drawRect(1, 2, side - 3, side - 5);
  // Both variants draw the same frame. The low pane is a blue strip along the bottom; the side
  // pane is a blue strip down the left.
  if (low) p.fillRect(2, side - 7, side - 4, 3, kBlue);
  else p.fillRect(2, 3, 4, side - 6, kBlue);
}

// The dump's address column: a page of the file with its rows, and a mark
// pointing at one row from the left (where in the file a byte lies).
void FilePlace(QPainter& p, int side) {
  // Antialiasing is switched off here. save and restore return the painter to ButtonImage with its
  // own settings.
  p.save();
  p.setRenderHint(QPainter::Antialiasing, false);
  // At side 16: left 5, right 14, fold 3. The page spans x 5..14 and its top right corner is cut
  // back 3 pixels.
  const int left = side * 5 / 16;
  const int right = side - 2;
  const int fold = side * 3 / 16;
  p.setPen(kInk);
  p.setBrush(Qt::white);
  p.drawPolygon(QPolygon({QPoint(left, 1), QPoint(right - fold, 1), QPoint(right, 1 + fold), QPoint(right, side - 2),
                          QPoint(left, side - 2)}));
  p.drawLine(right - fold, 1, right - fold, 1 + fold);
  p.drawLine(right - fold, 1 + fold, right, 1 + fold);
  // Grey text rows fill every second pixel row from y 5 while y stays below side-3.
  for (int y = 5; y < side - 3; y += 2) p.fillRect(left + 2, y, right - left - 3, 1, QColor(150, 150, 150));
  // At side 16 row is 9, one of the grey rows (5, 7, 9, 11), so the blue line paints over that
  // grey row.
  const int row = side * 9 / 16;
  p.fillRect(left + 2, row, right - left - 3, 1, kBlue);
  p.setPen(Qt::NoPen);
  p.setBrush(kBlue);
  // The pointer runs from the image's left edge to 2 pixels short of the page, its tip on the
  // marked row.
  p.drawPolygon(QPolygon({QPoint(0, row - 3), QPoint(left - 2, row), QPoint(0, row + 3)}));
  p.restore();
}

// The dump's text columns: pairs of hexadecimal digits on the left, a rule,
// the characters on the right.
void HexAndText(QPainter& p, int side) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing, false);
  // At side 16 the rule is at x 9. Rows start at y 2, 6 and 10, since 14 would pass y+2 <= side-2.
  const int rule = side / 2 + 1;
  for (int y = 2; y + 2 <= side - 2; y += 4) {
    // Blocks 2 wide are laid every 3 pixels while x+2 stays left of rule-1. At side 16 that is x 1
    // and 4, two blocks per row.
    for (int x = 1; x + 2 < rule - 1; x += 3) p.fillRect(x, y, 2, 3, kInk);
    p.fillRect(rule + 2, y + 1, 2, 2, kGreen);
    p.fillRect(rule + 5, y, 1, 3, kGreen);
  }
  p.fillRect(rule - 1, 1, 1, side - 2, QColor(150, 150, 150));
  p.restore();
}

}  // namespace

QPixmap ButtonImage(std::uint32_t command, int side) {
  QPixmap image(side, side);
  // The transparent fill means only painted pixels cover the button face.
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing, true);
  switch (command) {
    case kCmdOpen:
      p.setPen(QPen(kRed, 2));
      p.drawLine(4, 4, side - 4, side - 4);
      p.drawLine(side - 4, 4, 4, side - 4);
      break;
    case kCmdSidePane: Panes(p, side, false); break;
    case kCmdLowPane: Panes(p, side, true); break;
    case kCmdGoTo: Arrow(p, side, false, kBlue); break;
    case kCmdGoBack: Arrow(p, side, true, kBlue); break;
    case kCmdBookmarkPrev:
      Flag(p, side, kRed);
      Arrow(p, side, true, kInk);
      break;
    case kCmdBookmarkNext:
      Flag(p, side, kRed);
      Arrow(p, side, false, kInk);
      break;
    case kCmdBookmarkToggle: Flag(p, side, kRed); break;
    case kCmdFind: Lens(p, side); break;
    case kCmdFindPrev:
      Lens(p, side);
      Label(p, side, QStringLiteral("\u2039"), kBlue);
      break;
    case kCmdFindNext:
      Lens(p, side);
      Label(p, side, QStringLiteral("\u203A"), kBlue);
      break;
    case kCmdName: Label(p, side, "N", kInk); break;
    case kCmdCode: Label(p, side, "C", kBlue); break;
    case kCmdByte: Label(p, side, "db", kGreen); break;
    case kCmdWord: Label(p, side, "dw", kGreen); break;
    case kCmdDword: Label(p, side, "dd", kGreen); break;
    case kCmdQword: Label(p, side, "dq", kGreen); break;
    case kCmdDump: Label(p, side, "hx", kInk); break;
    case kCmdByteline: Label(p, side, "bl", kInk); break;
    case kCmdAsciiz: Label(p, side, "az", kRed); break;
    case kCmdUnicode: Label(p, side, "uz", kRed); break;
    case kCmdCommentLine: Label(p, side, ";", QColor(128, 128, 128)); break;
    case kCmdCommentOnline: Label(p, side, "//", QColor(128, 128, 128)); break;
    case kCmdShowDumpBytes: Label(p, side, "0F", kInk); break;
    case kCmdShowOnlineComments: Label(p, side, "\u00B6", kInk); break;
    case kCmdCollapse:
      p.setPen(kInk);
      p.setBrush(Qt::NoBrush);
      p.drawRect(3, 3, side - 7, side - 7);
      // A square with a cross through its middle, the lines stopping 2 pixels inside the frame.
      p.drawLine(5, side / 2 - 1, side - 6, side / 2 - 1);
      p.drawLine(side / 2 - 1, 5, side / 2 - 1, side - 6);
      break;
    case kCmdCopyToClipboard:
      p.setPen(kInk);
      // The second rectangle is filled white and drawn after the first, so it hides the back one's
      // lines where they overlap.
      p.drawRect(2, 2, side - 8, side - 6);
      p.setBrush(Qt::white);
      p.drawRect(6, 5, side - 8, side - 6);
      break;
    case kCmdDumpAddressKind: FilePlace(p, side); break;
    case kCmdDumpTextLayout: HexAndText(p, side); break;
    case kCmdLogClear:
      p.setPen(QPen(kInk, 2));
      p.drawLine(3, side - 4, side - 4, 3);
      break;
    default:
      p.setPen(kInk);
      p.drawRect(2, 2, side - 5, side - 5);
      break;
  }
  return image;
}

QPixmap GreyImage(const QPixmap& image) {
  // Converting to ARGB32 lets each scan line be read as QRgb values whatever the pixmap's own
  // format.
  QImage grey = image.toImage().convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < grey.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(grey.scanLine(y));
    for (int x = 0; x < grey.width(); ++x) {
      // Each grey value is pulled halfway toward white and the alpha halved. Black (grey 0)
      // becomes 128, white stays 255, and an opaque pixel ends at alpha 127.
      const int g = 128 + qGray(line[x]) / 2;
      line[x] = qRgba(g, g, g, qAlpha(line[x]) / 2);
    }
  }
  return QPixmap::fromImage(grey);
}

}  // namespace kv::ui
