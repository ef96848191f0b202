/*
 * Places docked panes on a parent widget: BPane stores its size as a fraction of the parent's
 * extent, and Relayout gathers the parent's children into DockedPane entries for RelayoutPanes,
 * then applies the rectangles it returns. A pane's BDivider is a sibling in the parent, tracked
 * through a QPointer and deleted with the pane. A drag runs BDivider press, moves and release into
 * DragBegin, DragMove and DragEnd. While it runs, dragSize_ holds the live size that Docking hands
 * to the layout. A double-click calls ToggleCollapse, which swaps the stored fraction with 0.
 */
#include "ui/panes/b_pane.h"

#include <QMouseEvent>
#include <QPainter>
#include <vector>

namespace kv::ui {

BPane::BPane(QWidget* parent, std::uint32_t id) : QWidget(parent), id_(id) {}

// The divider is parented to the pane's parent, not to the pane, so it is deleted here. The
// QPointer is null if the divider has already gone, and deleting null does nothing.
BPane::~BPane() { delete divider_.data(); }

// For docks that IsHorizontalDock accepts, the extent is the width. For the others it is the
// height.
int BPane::Extent() const { return IsHorizontalDock(edge_) ? width() : height(); }

int BPane::ParentExtent() const {
  const QWidget* parent = parentWidget();
  if (parent == nullptr) return 0;
  return IsHorizontalDock(edge_) ? parent->width() : parent->height();
}

void BPane::SetSizeFraction(std::int32_t fraction) {
  // Negative values mean the natural size. Larger ones are cut to maxFraction_. For example, 3000
  // with a maximum of 2500 stores 2500. Setting a size also ends any collapse.
  fraction_ = fraction < 0 ? kNaturalSize : std::min(fraction, maxFraction_);
  collapsed_ = false;
  RelayoutParent();
}

void BPane::SetDock(DockEdge edge) {
  edge_ = edge;
  // The divider's cursor follows the new docking axis.
  if (divider_ != nullptr) divider_->setCursor(IsHorizontalDock(edge) ? Qt::SplitHCursor : Qt::SplitVCursor);
  RelayoutParent();
}

void BPane::EnableDivider(bool enable) {
  // The divider is created only when the pane has a parent, since the divider lives in that
  // parent.
  if (enable && divider_ == nullptr && parentWidget() != nullptr) {
    divider_ = new BDivider(this, parentWidget());
    divider_->setCursor(IsHorizontalDock(edge_) ? Qt::SplitHCursor : Qt::SplitVCursor);
  } else if (!enable && divider_ != nullptr) {
    delete divider_.data();
    divider_ = nullptr;
  }
  RelayoutParent();
}

void BPane::SetContent(QWidget* content) {
  content_ = content;
  content->setParent(this);
  content->show();
  // The pane's own children are relaid out. The content is used as the filler only when it is the
  // pane's first child widget.
  Relayout(this);
}

void BPane::SetShown(bool shown) {
  setVisible(shown);
  if (divider_ != nullptr && !shown) divider_->hide();
  RelayoutParent();
}

QSize BPane::sizeHint() const { return content_ != nullptr ? content_->sizeHint() : QWidget::sizeHint(); }

int BPane::NaturalSize() const {
  const QSize hint = sizeHint();
  // An invalid size hint of -1 gives 0.
  return std::max(0, IsHorizontalDock(edge_) ? hint.width() : hint.height());
}

DockedPane BPane::Docking() const {
  DockedPane docked;
  docked.edge = edge_;
  docked.fraction = fraction_;
  // The natural size is measured only when the pane asks for it. Otherwise the fraction decides.
  docked.natural = fraction_ == kNaturalSize ? NaturalSize() : 0;
  docked.minimum = minimum_;
  docked.divider = divider_ != nullptr ? BPane::kDividerThickness : 0;
  // isVisibleTo lets the layout treat panes correctly before the top window is shown.
  docked.visible = parentWidget() != nullptr && isVisibleTo(parentWidget());
  docked.dragSize = dragSize_;
  return docked;
}

void BPane::RelayoutParent() {
  if (parentWidget() != nullptr) Relayout(parentWidget());
}

void BPane::Relayout(QWidget* parent) {
  std::vector<QWidget*> widgets;
  std::vector<DockedPane> docked;
  for (QObject* object : parent->children()) {
    auto* widget = qobject_cast<QWidget*>(object);
    // Top-level windows and dividers are never placed as panes. Dividers are positioned below,
    // from their pane's result.
    if (widget == nullptr || widget->isWindow() || qobject_cast<BDivider*>(widget) != nullptr) continue;
    auto* pane = qobject_cast<BPane*>(widget);
    // The first remaining child is the filler, described only by its visibility. Later children
    // that are not BPanes are skipped entirely.
    if (widgets.empty()) {
      DockedPane filler;
      filler.visible = widget->isVisibleTo(parent);
      widgets.push_back(widget);
      docked.push_back(filler);
    } else if (pane != nullptr) {
      widgets.push_back(widget);
      docked.push_back(pane->Docking());
    }
  }
  const PaneRect client{0, 0, parent->width(), parent->height()};
  // places is read by the same index as widgets and docked.
  const std::vector<PanePlace> places = RelayoutPanes(client, docked);
  for (std::size_t i = 0; i < widgets.size(); ++i) {
    const PanePlace& place = places[i];
    if (place.placed) {
      widgets[i]->setGeometry(place.pane.left, place.pane.top, place.pane.Width(), place.pane.Height());
    }
    auto* pane = qobject_cast<BPane*>(widgets[i]);
    // The filler has no divider, and panes without a divider need no further work.
    if (i == 0 || pane == nullptr || pane->divider_ == nullptr) continue;
    BDivider* divider = pane->divider_.data();
    // A divider is shown only when its pane was placed and the divider rectangle has a nonzero
    // width and height.
    const bool shows = place.placed && place.divider.Width() > 0 && place.divider.Height() > 0;
    if (shows) {
      divider->setGeometry(place.divider.left, place.divider.top, place.divider.Width(), place.divider.Height());
      // raise keeps the bar above sibling panes that may overlap it.
      divider->raise();
    }
    divider->setVisible(shows);
  }
}

void BPane::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Resizing a pane relays out its own children, so layout reaches every nesting level.
  Relayout(this);
}

void BPane::DragBegin() {
  // A dragSize_ of 0 or more marks a drag in progress. It starts at the current extent, so the
  // first relayout does not jump.
  dragStart_ = Extent();
  dragSize_ = dragStart_;
}

void BPane::DragMove(int towardsRemainder) {
  // Moves without a DragBegin are ignored.
  if (dragSize_ < 0) return;
  dragSize_ = DraggedSize(dragStart_, towardsRemainder, ParentExtent(), maxFraction_);
  RelayoutParent();
}

void BPane::DragEnd() {
  if (dragSize_ < 0) return;
  const int size = dragSize_;
  dragSize_ = -1;
  // A click without a move (the first half of a double-click) keeps the
  // stored fraction as it is.
  if (size != dragStart_) {
    // The final pixel size is stored as a fraction of the parent's extent, so the pane keeps its
    // share when the parent resizes.
    fraction_ = FractionOfSize(size, ParentExtent(), maxFraction_);
    collapsed_ = false;
    // sizeChanged fires only when the size really moved.
    emit sizeChanged();
  }
  // The relayout runs even for a click, because dragSize_ no longer overrides the stored fraction.
  RelayoutParent();
}

void BPane::ToggleCollapse() {
  if (collapsed_) {
    fraction_ = restoreFraction_;
    collapsed_ = false;
  } else {
    // The fraction before collapsing is kept so that a second toggle brings it back.
    restoreFraction_ = fraction_;
    fraction_ = 0;
    collapsed_ = true;
  }
  RelayoutParent();
  // Both collapsing and restoring count as a stored-size change.
  emit sizeChanged();
}

BDivider::BDivider(BPane* pane, QWidget* parent) : QWidget(parent), pane_(pane) {
  setObjectName("divider");
  // paintEvent fills the whole rectangle, so Qt does not need to clear the background first.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void BDivider::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().window());
  const QColor light = palette().light().color();
  const QColor dark = palette().mid().color();
  // A bar taller than it is wide sits between panes placed side by side.
  const bool vertical = height() > width();  // a bar between panes side by side
  const QPoint centre = rect().center();
  const int half = 1;
  // Three raised lines across the bar, then the knob below (or right of) them.
  for (int i = -1; i <= 1; ++i) {
    // For i = -1, 0 and 1, the offsets are -7, -4 and -1 from the centre. Each light line is
    // followed by a dark line one pixel further on, giving a raised ridge 3 pixels long, since
    // half is 1. The knob sits at +6.
    const int along = i * 3 - 4;
    if (vertical) {
      painter.setPen(light);
      painter.drawLine(centre.x() - half, centre.y() + along, centre.x() + half, centre.y() + along);
      painter.setPen(dark);
      painter.drawLine(centre.x() - half, centre.y() + along + 1, centre.x() + half, centre.y() + along + 1);
    } else {
      painter.setPen(light);
      painter.drawLine(centre.x() + along, centre.y() - half, centre.x() + along, centre.y() + half);
      painter.setPen(dark);
      painter.drawLine(centre.x() + along + 1, centre.y() - half, centre.x() + along + 1, centre.y() + half);
    }
  }
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(dark);
  painter.setBrush(light);
  const QPoint knob = vertical ? QPoint(centre.x(), centre.y() + 6) : QPoint(centre.x() + 6, centre.y());
  // The 0.5 offset centres the 1.6-radius circle on the pixel, with antialiasing on.
  painter.drawEllipse(QPointF(knob) + QPointF(0.5, 0.5), 1.6, 1.6);
}

void BDivider::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  // Global positions are used because the divider itself moves while the layout follows the drag.
  pressed_ = event->globalPosition().toPoint();
  dragging_ = true;
  pane_->DragBegin();
}

void BDivider::mouseMoveEvent(QMouseEvent* event) {
  if (!dragging_) return;
  const QPoint moved = event->globalPosition().toPoint() - pressed_;
  // MovementTowardsRemainder turns the x and y motion into one signed amount for the pane's dock
  // edge.
  pane_->DragMove(MovementTowardsRemainder(pane_->Dock(), moved.x(), moved.y()));
}

void BDivider::mouseReleaseEvent(QMouseEvent* event) {
  if (!dragging_ || event->button() != Qt::LeftButton) return;
  dragging_ = false;
  pane_->DragEnd();
  // dividerMoved fires after every completed drag, including one without movement.
  emit dividerMoved();
}

void BDivider::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  // Qt sends the double-click in place of a second press. Clearing dragging_ makes the release
  // that follows do nothing and emit no dividerMoved.
  dragging_ = false;
  pane_->ToggleCollapse();
}

}  // namespace kv::ui
