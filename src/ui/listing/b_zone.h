// BZone: one rectangular field of a drawn line, and the zones that draw no
// text: ZoneNil, ZoneStretch and ZoneSeparator.
//
// A zone keeps its place in the line (left edge and width, set by Layout
// once per width change) and draws itself into any row rectangle it is
// given, so one laid-out zone line draws every row of its kind. Zones can
// be shared by several zone lines (the columns of different line kinds stay
// aligned); the lines hold them by shared pointers, whose count is the
// zone's reference count. Positions given to HitTest and the click
// handlers are in line coordinates (x from the line's left edge).
// Interface thread.
#pragma once

#include <QColor>
#include <QRect>
#include <Qt>
#include <cstdint>

#include "ui/listing/zone_host.h"
#include "ui/listing/zone_paint.h"

namespace kv::ui {

class GlyphCache;

class BZone {
 public:
  // Flag bits.
  static constexpr std::uint32_t kNoResize = 0x0010;
  static constexpr std::uint32_t kStretch = 0x0100;
  static constexpr std::uint32_t kNoClipMarks = 0x0200;
  static constexpr std::uint32_t kOwnColor = 0x2000;
  static constexpr std::uint32_t kOwnFont = 0x4000;
  static constexpr std::uint32_t kPaintEmpty = 0x10000;
  static constexpr std::uint32_t kWidestChar = 0x40000;
  // The rectangle of a hidden zone's cell.
  static constexpr int kHiddenCell = 0x7FFF;

  BZone(std::uint32_t id, int width, std::uint32_t flags = 0);
  virtual ~BZone() = default;
  BZone(const BZone&) = delete;
  BZone& operator=(const BZone&) = delete;

  std::uint32_t Id() const { return id_; }
  std::uint32_t Flags() const { return flags_; }
  bool Hidden() const { return hidden_; }
  int Left() const { return left_; }
  int Margin() const { return margin_; }
  void SetMargin(int margin) { margin_ = margin; }
  QColor TextColor() const { return textColor_; }
  std::intptr_t OwnerValue() const { return ownerValue_; }
  void SetOwnerValue(std::intptr_t value) { ownerValue_ = value; }

  // Draws the zone into its column of row; returns the width drawn.
  virtual int Draw(ZonePaint& paint, const QRect& row);
  virtual bool OnSetCursor(Qt::CursorShape* shape) { (void)shape; return false; }
  virtual void OnDoubleClick(ZoneHost& host, int row, int x, Qt::KeyboardModifiers keys) {
    (void)host, (void)row, (void)x, (void)keys;
  }
  virtual void OnClick(ZoneHost& host, int row, int x, Qt::KeyboardModifiers keys) {
    (void)host, (void)row, (void)x, (void)keys;
  }
  virtual void SetDefaultColor(QColor color) { (void)color; }
  virtual void BeginRow(ZonePaint& paint, const QRect& row) { (void)paint, (void)row; }
  virtual void SetHighlight(const QString& text) { (void)text; }
  virtual void SetTextColor(QColor color) { textColor_ = color; }
  virtual void Reserved() {}
  virtual void SetMarkerColor(QColor color) { (void)color; }
  virtual void SetFoundColor(QColor color) { (void)color; }
  virtual void SetFont(GlyphCache* font) { (void)font; }
  // Takes the zone's place from running's left edge (see the file comment of
  // BZoneLine); returns the width taken.
  virtual int Layout(QRect& running);
  virtual void SetWidth(int width);
  virtual int VisibleWidth() const { return hidden_ ? 0 : width_; }
  virtual void SetMaxWidth(int width);
  virtual int MaxWidth() const { return maxWidth_; }
  virtual int NaturalWidth() const { return width_; }
  virtual bool HitTest(int x) const;
  // The zone's column in the row whose rectangle is row, less the margin.
  virtual QRect CellRect(const QRect& row) const;
  virtual bool SetHidden(bool hidden);

  int Width() const { return width_; }

 protected:
  // The zone's column in row (margin included).
  QRect ColumnOf(const QRect& row) const { return QRect(row.left() + left_, row.top(), width_, row.height()); }

  std::uint32_t id_;
  bool hidden_ = false;
  int left_ = 0;
  int margin_ = 0;
  int width_;
  int maxWidth_;
  std::uint32_t flags_;
  QColor textColor_ = Qt::black;
  std::intptr_t ownerValue_ = 0;
};

// The absence of a zone: a line answers it for ids it does not hold.
class ZoneNil final : public BZone {
 public:
  ZoneNil() : BZone(0xFFFFFFFF, 0) { hidden_ = true; }
  int Draw(ZonePaint&, const QRect&) override { return 0; }
  bool HitTest(int) const override { return false; }
};

class ZoneStretch final : public BZone {
 public:
  ZoneStretch(std::uint32_t id, std::uint32_t flags) : BZone(id, 1, flags) {}
  void SetBackground(QColor color) { background_ = color; }
  int Draw(ZonePaint& paint, const QRect& row) override;

 private:
  QColor background_;
};

// A one-pixel column; dragging it resizes the zone before it.
class ZoneSeparator final : public BZone {
 public:
  static constexpr int kGrip = 2;

  ZoneSeparator(QColor color, BZone* resized);
  int Draw(ZonePaint& paint, const QRect& row) override;
  bool HitTest(int x) const override;
  bool OnSetCursor(Qt::CursorShape* shape) override;
  // The zone this separator resizes; null when the zone before it is fixed.
  BZone* Resized() const { return resized_; }
  void SetColor(QColor color) { color_ = color; }

 private:
  QColor color_;
  BZone* resized_;
};

}  // namespace kv::ui
