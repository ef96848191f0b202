// The zones that draw an image: ZoneIcon, ZoneMultiColorIcon, ZoneBookmark,
// BZoneIconList, ZoneRefers, and the collapse gutter ZoneCollapse.
//
// The listing's icon columns keep their width whether or not a row has
// something to show, so the address column never moves. Interface thread.
#pragma once

#include <QHash>
#include <QPixmap>
#include <QVector>
#include <functional>
#include <memory>

#include "ui/listing/b_zone.h"
#include "ui/multi_color_icon.h"

namespace kv::ui {

// One square icon at the left margin, vertically centred.
class ZoneIcon : public BZone {
 public:
  ZoneIcon(std::uint32_t id, int side, std::uint32_t flags = 0);
  void SetIcon(const QPixmap& icon) { icon_ = icon; }
  int Draw(ZonePaint& paint, const QRect& row) override;

 protected:
  void DrawIcon(ZonePaint& paint, const QRect& row, const QPixmap& icon) const;

  int side_;
  QPixmap icon_;
};

// An icon painted in one of many colours (multi_color_icon.h): a zone of its
// own owns its icon; a bookmark flag draws the program's shared one.
class ZoneMultiColorIcon : public ZoneIcon {
 public:
  ZoneMultiColorIcon(std::uint32_t id, int side, const QString& resource, QColor base);
  // Slot 22: the icon set, the named image drawn in base (the zone's own
  // from then on; the variants of the old one go).
  virtual void SetIconSet(const QString& resource, QColor base);
  // The colour to draw (0x00BBGGRR), -1 for none.
  void SetColor(std::int64_t bgr) { color_ = bgr; }
  std::int64_t Color() const { return color_; }
  MultiColorIcon& Icons() const { return *icons_; }
  int Draw(ZonePaint& paint, const QRect& row) override;

 protected:
  ZoneMultiColorIcon(std::uint32_t id, MultiColorIcon& shared);

 private:
  std::unique_ptr<MultiColorIcon> own_;
  MultiColorIcon* icons_;
  std::int64_t color_ = -1;
};

class ZoneBookmark final : public ZoneMultiColorIcon {
 public:
  static constexpr int kSide = kFlagSize;
  static constexpr int kMargin = 2;
  explicit ZoneBookmark(std::uint32_t id);
  void OnClick(ZoneHost& host, int row, int x, Qt::KeyboardModifiers keys) override;
};

// One image of a list, by index; a negative index draws nothing (only the
// background with kPaintEmpty).
class BZoneIconList : public BZone {
 public:
  BZoneIconList(std::uint32_t id, int width, const QVector<QPixmap>& images, std::uint32_t flags = 0);
  void SetIndex(int index) { index_ = index; }
  int Index() const { return index_; }
  int Draw(ZonePaint& paint, const QRect& row) override;

 private:
  const QVector<QPixmap>& images_;
  int index_ = -1;
};

class ZoneRefers final : public BZoneIconList {
 public:
  explicit ZoneRefers(std::uint32_t id);
  // none → no image, 1 → 0, 2 to 7 → 1, 8 or more → 2.
  static int ImageOf(std::int32_t references);
  void SetReferences(std::int32_t references) { SetIndex(ImageOf(references)); }
  void OnClick(ZoneHost& host, int row, int x, Qt::KeyboardModifiers keys) override;
};

class ZoneCollapse final : public BZone {
 public:
  static constexpr int kWidth = 13;
  explicit ZoneCollapse(std::uint32_t id);
  // 1 closed box, 2 open box, 3 vertical line, 4 closing corner, else none.
  void SetKind(int kind) { kind_ = kind; }
  int Kind() const { return kind_; }
  int Draw(ZonePaint& paint, const QRect& row) override;
  void OnClick(ZoneHost& host, int row, int x, Qt::KeyboardModifiers keys) override;
  void OnDoubleClick(ZoneHost& host, int row, int x, Qt::KeyboardModifiers keys) override;

 private:
  int kind_ = 0;
};

}  // namespace kv::ui
