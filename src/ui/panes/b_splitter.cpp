/*
 * Divides a BSplitter between two child BPanes with a SplitterBar placed between them along the
 * orientation's axis. split_ is a fraction in 1/10000 units, and LayoutChildren turns it into
 * pixel positions on every resize, move or collapse. The bar converts its mouse events to the
 * splitter's coordinates and drives BarPressed, BarMoved and BarReleased. While one child is
 * collapsed, only a click on the bar's grip acts, and it shows both children again.
 */
#include "ui/panes/b_splitter.h"

#include <QMouseEvent>
#include <QPainter>

namespace kv::ui {

namespace {

// The bar hands its mouse to the splitter in the splitter's coordinates.
class SplitterBar final : public QWidget {
 public:
  explicit SplitterBar(BSplitter* splitter) : QWidget(splitter), splitter_(splitter) {
    setObjectName("splitterBar");
    // The cursor is fixed at construction, which relies on orientation_ being initialized before
    // bar_.
    setCursor(splitter->Orientation() == Qt::Horizontal ? Qt::SplitHCursor : Qt::SplitVCursor);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    const QRect grip = GripRect();
    painter.setPen(palette().mid().color());
    // The grip is drawn darker while a child is collapsed.
    painter.setBrush(splitter_->CollapsedChild() != 0 ? palette().dark() : palette().light());
    painter.drawRect(grip.adjusted(0, 0, -1, -1));
  }
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() != Qt::LeftButton) return;
    // While collapsed, the bar cannot be dragged. Only a press inside the grip restores the hidden
    // child.
    if (splitter_->CollapsedChild() != 0) {
      if (GripRect().contains(event->position().toPoint())) splitter_->GripClicked();
      return;
    }
    splitter_->BarPressed(Along(event));
  }
  void mouseMoveEvent(QMouseEvent* event) override { splitter_->BarMoved(Along(event)); }
  void mouseReleaseEvent(QMouseEvent*) override { splitter_->BarReleased(); }

 private:
  int Along(QMouseEvent* event) const {
    // The position is measured in splitter coordinates, because the bar moves under the mouse
    // during a drag.
    const QPoint at = splitter_->mapFromGlobal(event->globalPosition().toPoint());
    return splitter_->Orientation() == Qt::Horizontal ? at.x() : at.y();
  }
  QRect GripRect() const {
    const QPoint centre = rect().center();
    // The grip is 24 pixels long, centred along the bar, and spans the bar's whole thickness.
    return splitter_->Orientation() == Qt::Horizontal ? QRect(0, centre.y() - 12, width(), 24)
                                                      : QRect(centre.x() - 12, 0, 24, height());
  }

  BSplitter* splitter_;
};

}  // namespace

// Members are initialized in declaration order: orientation_ first, which the bar's constructor
// reads, and the bar last, so it is stacked above both panes.
BSplitter::BSplitter(QWidget* parent, std::uint32_t id, Qt::Orientation orientation)
    : BPane(parent, id),
      orientation_(orientation),
      first_(new BPane(this, kFirstId)),
      second_(new BPane(this, kSecondId)),
      bar_(new SplitterBar(this)) {}

int BSplitter::AxisExtent() const { return orientation_ == Qt::Horizontal ? width() : height(); }

void BSplitter::SetSplitFraction(std::int32_t fraction) {
  // Values are clamped to 0..kFractionOne, so the stored split is always a whole-range fraction.
  split_ = std::clamp(fraction, 0, kFractionOne);
  LayoutChildren();
}

void BSplitter::Collapse(std::uint32_t hidden) {
  // Any id other than the two children's means no collapse. For example, Collapse(5) shows both
  // children.
  collapsed_ = hidden == kFirstId || hidden == kSecondId ? hidden : 0;
  first_->setVisible(collapsed_ != kFirstId);
  second_->setVisible(collapsed_ != kSecondId);
  LayoutChildren();
  // Repaints the grip so its shade matches the new state.
  bar_->update();
}

void BSplitter::GripClicked() { Collapse(0); }

QRect BSplitter::BarRect() const { return bar_->geometry(); }

void BSplitter::BarPressed(int position) {
  // The offset from the bar's start keeps the same point of the bar under the mouse. For example,
  // a bar at 300 pressed at 302 gives an offset of 2, and a move to 352 then splits at 350.
  pressOffset_ = position - SplitPosition(AxisExtent(), split_);
  pressed_ = true;
}

void BSplitter::BarMoved(int position) {
  if (!pressed_) return;
  // Held inside the splitter: SplitFraction clamps to both ends.
  split_ = kv::SplitFraction(position - pressOffset_, AxisExtent());
  LayoutChildren();
}

void BSplitter::BarReleased() {
  if (!pressed_) return;
  pressed_ = false;
  // splitChanged fires once per completed drag, not on each move.
  emit splitChanged();
}

void BSplitter::resizeEvent(QResizeEvent* event) {
  // QWidget's handler is called directly, skipping BPane's Relayout, because LayoutChildren places
  // this widget's children itself.
  QWidget::resizeEvent(event);
  LayoutChildren();
}

void BSplitter::LayoutChildren() {
  const int extent = AxisExtent();
  int position = SplitPosition(extent, split_);
  // Collapsing the first child moves the bar to the start. Collapsing the second puts the bar
  // against the far end, and the second child gets zero length.
  if (collapsed_ == kFirstId) position = 0;
  if (collapsed_ == kSecondId) position = std::max(extent - kSplitterBar, 0);
  // In a splitter thinner than the bar, the bar takes the whole extent.
  const int bar = std::min(kSplitterBar, extent);
  const auto place = [this](QWidget* widget, int from, int to) {
    if (orientation_ == Qt::Horizontal) {
      // Negative lengths become 0, so a squeezed child is given an empty rectangle, not an
      // inverted one.
      widget->setGeometry(from, 0, std::max(to - from, 0), height());
    } else {
      widget->setGeometry(0, from, width(), std::max(to - from, 0));
    }
  };
  place(first_, 0, position);
  place(bar_, position, position + bar);
  place(second_, position + bar, extent);
}

}  // namespace kv::ui
