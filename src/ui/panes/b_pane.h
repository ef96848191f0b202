// BPane: a window that docks to an edge of its parent and shares the
// parent's client area with its siblings, and BDivider, the bar on a pane's
// inner edge that resizes it.
//
// Relayout(parent) places the parent's children in creation order with the
// core's rules (session/pane_layout.h): the first child widget fills what the
// later BPanes leave; other widgets (pop-ups, dividers) are not laid out
// here. A pane lays out its own children whenever its size changes, so
// relaying out the top window reaches every level.
//
// A divider drag changes the pane's size live, clamped to 0 and to the
// pane's maximum fraction of the parent, and stores the size as a fraction
// on release; a double-click collapses the pane to its minimum or restores
// the size it had. Interface thread.
#pragma once

#include <QPoint>
#include <QPointer>
#include <QWidget>
#include <cstdint>

#include "session/pane_layout.h"

namespace kv::ui {

class BDivider;

class BPane : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kDividerThickness = 5;

  explicit BPane(QWidget* parent = nullptr, std::uint32_t id = 0);
  // The divider lives in the parent; it goes with the pane.
  ~BPane() override;

  // The child-window id that the window's messages and commands use.
  std::uint32_t Id() const { return id_; }

  // Current size along the docking axis.
  int Extent() const;
  void SetSizePercent(int percent) { SetSizeFraction(percent * 100); }
  // In 1/10000 of the parent's extent, clamped to the maximum; kNaturalSize
  // for the content's own size.
  virtual void SetSizeFraction(std::int32_t fraction);
  virtual void SetDock(DockEdge edge);
  std::int32_t SizeFraction() const { return fraction_; }
  DockEdge Dock() const { return edge_; }
  void SetMinimum(int pixels) { minimum_ = pixels; }
  int Minimum() const { return minimum_; }
  void SetMaxFraction(std::int32_t fraction) { maxFraction_ = fraction; }
  std::int32_t MaxFraction() const { return maxFraction_; }
  // A divider between this pane and what is left of its parent; it is made
  // in the parent, so the parent must exist.
  void EnableDivider(bool enable);
  BDivider* Divider() const { return divider_; }
  // The content: a widget that fills the pane (its size hint is the pane's
  // natural size).
  void SetContent(QWidget* content);
  QWidget* Content() const { return content_; }

  // Shows or hides the pane (and its divider) and relays out its parent.
  void SetShown(bool shown);

  // The parent's extent along this pane's axis.
  int ParentExtent() const;

  // Divider handlers.
  virtual void DragBegin();
  virtual void DragMove(int towardsRemainder);
  virtual void DragEnd();
  virtual void ToggleCollapse();
  bool Collapsed() const { return collapsed_; }
  bool Dragging() const { return dragSize_ >= 0; }

  // Lays out the children of parent (see the file comment).
  static void Relayout(QWidget* parent);

  QSize sizeHint() const override;

 signals:
  // The pane's stored size changed by its divider.
  void sizeChanged();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  // The natural size along the docking axis.
  virtual int NaturalSize() const;

 private:
  friend class BDivider;
  DockedPane Docking() const;
  void RelayoutParent();

  std::uint32_t id_;
  DockEdge edge_ = DockEdge::kTop;
  std::int32_t fraction_ = kNaturalSize;
  std::int32_t maxFraction_ = kFractionOne;
  std::int32_t restoreFraction_ = kNaturalSize;
  int minimum_ = 0;
  int dragStart_ = 0;
  int dragSize_ = -1;
  bool collapsed_ = false;
  QPointer<BDivider> divider_;
  QWidget* content_ = nullptr;
};

class BDivider final : public QWidget {
  Q_OBJECT

 public:
  BDivider(BPane* pane, QWidget* parent);
  BPane* Pane() const { return pane_; }

 signals:
  // After a drag ends; for the owner that stores layouts.
  void dividerMoved();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  BPane* pane_;
  QPoint pressed_;
  bool dragging_ = false;
};

}  // namespace kv::ui
