// MultiColorIcon: one of the program's small icons shown in any colour.
//
// The icon is drawn once by the program in its base colour (the named image,
// see ImageResource) and every other colour is made from that drawing by
// replacing each pixel of exactly the base colour; the other pixels (an
// outline, a glint, the anti-aliased rim against the transparent ground)
// stay as drawn. So a base image must paint its coloured part in the exact
// base colour with hard edges, and nothing else in that colour. A colour's
// variant is made the first time it is asked for and kept with the object;
// looking one up is a linear search of the few colours in use.
//
// Two instances are shared by the whole program: the lamp of the status bar
// and the file tabs, and the bookmark flag of the listing's bookmark zones.
// Interface thread (pixmaps belong to the GUI thread).
#pragma once

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QString>
#include <utility>
#include <vector>

class QPainter;

namespace kv::ui {

// The program's own drawing of a named icon at size × size, in its base
// colour (255, 0, 0); a null pixmap for a name it does not know.
// "IMAGE_REDLAMP": a round lamp. "IMAGE_REDFLAG": a flag on a pole.
QPixmap ImageResource(const QString& name, int size);

// image with every pixel of exactly from (all three channels, any alpha but
// 0) set to to, its alpha kept; the image itself when from equals to.
QImage RecolorExact(const QImage& image, QColor from, QColor to);

class MultiColorIcon {
 public:
  MultiColorIcon(QString resource, QColor base, int size);
  MultiColorIcon(const MultiColorIcon&) = delete;
  MultiColorIcon& operator=(const MultiColorIcon&) = delete;

  // The icon in color (its alpha ignored), made on first use; a handle that
  // shares the kept variant's pixels.
  QPixmap IconFor(QColor color);
  // The icon in color at its size, centred in [left, right) × [top, bottom).
  void DrawCentered(QPainter& painter, int left, int top, int right, int bottom, QColor color);

  const QString& Resource() const { return resource_; }
  QColor Base() const { return base_; }
  int Size() const { return size_; }
  // The variants made so far, the base one first (0 before any use).
  int VariantCount() const { return static_cast<int>(variants_.size()); }

 private:
  QString resource_;
  QColor base_;
  int size_;
  std::vector<std::pair<QRgb, QPixmap>> variants_;
};

inline constexpr int kLampSize = 12;
inline constexpr int kFlagSize = 12;

// The shared lamp ("IMAGE_REDLAMP", 12 pixels) and bookmark flag
// ("IMAGE_REDFLAG", 12 pixels), both drawn in (255, 0, 0).
MultiColorIcon& LampIcons();
MultiColorIcon& FlagIcons();

}  // namespace kv::ui
