// BSplitter: a pane divided between two child panes (ids 1111 and 2222) by a
// 4-pixel bar. The split is a fraction of the extent without the bar; a drag
// moves it (held inside the splitter) and stores it. Collapsed, one child is
// hidden and the other takes the room; a click on the bar's grip shows the
// hidden child again. Interface thread.
#pragma once

#include "ui/panes/b_pane.h"

namespace kv::ui {

class BSplitter : public BPane {
  Q_OBJECT

 public:
  static constexpr std::uint32_t kFirstId = 1111;
  static constexpr std::uint32_t kSecondId = 2222;

  // Horizontal: the children side by side.
  BSplitter(QWidget* parent, std::uint32_t id, Qt::Orientation orientation);

  BPane* First() const { return first_; }
  BPane* Second() const { return second_; }
  Qt::Orientation Orientation() const { return orientation_; }

  void SetSplitFraction(std::int32_t fraction);
  std::int32_t SplitFraction() const { return split_; }
  // 0: both shown; kFirstId or kSecondId: that child is hidden.
  void Collapse(std::uint32_t hidden);
  std::uint32_t CollapsedChild() const { return collapsed_; }
  // The bar's rectangle (for the tests and the grip).
  QRect BarRect() const;

  // The bar's mouse: a press at offset along the axis, moves, the release;
  // a click on the grip while collapsed.
  void BarPressed(int position);
  void BarMoved(int position);
  void BarReleased();
  void GripClicked();

 signals:
  void splitChanged();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void LayoutChildren();
  int AxisExtent() const;

  Qt::Orientation orientation_;
  BPane* first_;
  BPane* second_;
  QWidget* bar_;
  std::int32_t split_ = 5000;
  std::uint32_t collapsed_ = 0;
  int pressOffset_ = 0;
  bool pressed_ = false;
};

}  // namespace kv::ui
