/*
 * Draws and drives a grid of a section's listed properties on a scroll area whose vertical scroll
 * bar value is the first row shown. RowHeight, NameWidth and NameCell give the geometry that
 * ValueCell, RowAt, painting and the mouse build on. A press records the row and any button hit,
 * and a release on the same value cell calls EditRow. Keys move the current row through
 * MakeCurrent, which scrolls it into view. EditRow wraps the property's own Edit call in editing_
 * and the two signals.
 */
#include "ui/property/b_property_view.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

#include "config/property.h"
#include "config/property_edit.h"
#include "config/property_section.h"
#include "ui/property/property_cell.h"
#include "ui/qt_text.h"
#include "ui/theme_paint.h"

namespace kv::ui {
namespace {

constexpr int kNameSlot = 28;
constexpr int kCurrentNameSlot = 30;
constexpr int kLineSlot = 3;
constexpr int kNameInset = 4;

}  // namespace

BPropertyView::BPropertyView(BPropertySection& section, QWidget* parent)
    : QAbstractScrollArea(parent), section_(section), rows_(ListedProperties(section)) {
  setFont(MakeFixedFont(FixedFace::kPropertyGrid));
  viewport()->setFont(font());
  setFrameShape(QFrame::NoFrame);
  setFocusPolicy(Qt::StrongFocus);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // One step per row keeps the bar's value equal to the index of the first row shown.
  verticalScrollBar()->setSingleStep(1);
  connect(verticalScrollBar(), &QScrollBar::valueChanged, viewport(), qOverload<>(&QWidget::update));
  UpdateScrollBar();
}

int BPropertyView::RowHeight() const { return fontMetrics().height() + 2; }

int BPropertyView::FirstRow() const { return verticalScrollBar()->value(); }

// At least 1, so the page step and the scroll range stay sound in a viewport shorter than one row.
int BPropertyView::VisibleRows() const { return std::max(1, viewport()->height() / RowHeight()); }

int BPropertyView::NameWidth() const {
  int widest = 0;
  for (const BProperty* row : rows_) widest = std::max(widest, fontMetrics().horizontalAdvance(ToQString(row->Name())));
  // Example: a widest name of 100 pixels in a viewport 300 wide gives 100 + 8 + 8 = 116; in a
  // viewport 200 wide it is capped at 100.
  return std::min(widest + 2 * kNameInset + 8, viewport()->width() / 2);
}

QRect BPropertyView::NameCell(int row) const {
  const int shown = row - FirstRow();
  // A partly shown last row still counts; the height leaves one pixel for the separator line
  // painted under each row.
  if (row < 0 || row >= RowCount() || shown < 0 || shown * RowHeight() >= viewport()->height()) return {};
  return QRect(0, shown * RowHeight(), NameWidth(), RowHeight() - 1);
}

QRect BPropertyView::ValueCell(int row) const {
  const QRect name = NameCell(row);
  if (name.isNull()) return {};
  // Starts one pixel past the divider drawn at x = NameWidth() and runs to the viewport's right
  // edge.
  return QRect(name.right() + 2, name.top(), viewport()->width() - name.width() - 1, name.height());
}

int BPropertyView::RowAt(const QPoint& point) const {
  if (point.y() < 0 || point.x() < 0 || point.x() >= viewport()->width()) return -1;
  const int row = FirstRow() + point.y() / RowHeight();
  return row < RowCount() ? row : -1;
}

QSize BPropertyView::sizeHint() const { return QSize(240, RowCount() * RowHeight()); }

void BPropertyView::UpdateScrollBar() {
  QScrollBar* bar = verticalScrollBar();
  bar->setPageStep(VisibleRows());
  // Example: 20 rows with 8 visible give the range 0 to 12, so the last page is full.
  bar->setRange(0, std::max(0, RowCount() - VisibleRows()));
}

void BPropertyView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  UpdateScrollBar();
}

void BPropertyView::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  painter.fillRect(viewport()->rect(), ThemeColor(kGridValueSlot));
  const int nameWidth = NameWidth();
  for (int row = FirstRow(); row < RowCount(); ++row) {
    const QRect name = NameCell(row);
    if (name.isNull()) break;
    const bool current = row == current_ && hasFocus();
    painter.fillRect(name, ThemeColor(current ? kCurrentNameSlot : kNameSlot));
    painter.setPen(ThemeColor(kGridTextSlot));
    const QRect text = name.adjusted(kNameInset, 0, -kNameInset, 0);
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     fontMetrics().elidedText(ToQString(Row(row)->Name()), Qt::ElideRight, text.width()));
    DrawValue(*Row(row), painter, ValueCell(row), buttonDown_ && row == pressedRow_);
    painter.setPen(ThemeColor(kLineSlot));
    painter.drawLine(0, name.bottom() + 1, viewport()->width(), name.bottom() + 1);
  }
  painter.setPen(ThemeColor(kLineSlot));
  // When the rows end above the viewport's bottom, the divider stops at the last row.
  const int bottom = std::min(viewport()->height(), (RowCount() - FirstRow()) * RowHeight());
  painter.drawLine(nameWidth, 0, nameWidth, bottom - 1);
}

void BPropertyView::MakeCurrent(int row) {
  if (RowCount() == 0) return;
  current_ = std::clamp(row, 0, RowCount() - 1);
  QScrollBar* bar = verticalScrollBar();
  if (current_ < bar->value()) bar->setValue(current_);
  // Scrolls just enough: with 8 rows visible, value 0 and current 10, the value becomes 3.
  if (current_ >= bar->value() + VisibleRows()) bar->setValue(current_ - VisibleRows() + 1);
  viewport()->update();
}

void BPropertyView::mousePressEvent(QMouseEvent* event) {
  pressedRow_ = -1;
  // Cleared first, so that a press elsewhere, or any press while editing, leaves no edit for the
  // release to start.
  if (event->button() != Qt::LeftButton || editing_) return;
  const int row = RowAt(event->position().toPoint());
  if (row < 0) return;
  MakeCurrent(row);
  if (!ValueCell(row).contains(event->position().toPoint())) return;
  pressedRow_ = row;
  buttonDown_ = OnButton(*Row(row), ValueCell(row), event->position().toPoint());
  if (buttonDown_) viewport()->update();
}

void BPropertyView::mouseReleaseEvent(QMouseEvent* event) {
  const int pressed = pressedRow_;
  pressedRow_ = -1;
  if (buttonDown_) {
    buttonDown_ = false;
    viewport()->update();
  }
  if (event->button() != Qt::LeftButton || pressed < 0 || editing_) return;
  const QPoint at = event->position().toPoint();
  // The edit starts only when the release lands in the value cell of the row that was pressed.
  if (RowAt(at) == pressed && ValueCell(pressed).contains(at)) EditRow(pressed, at);
}

void BPropertyView::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Up:
      MakeCurrent(current_ - 1);
      return;
    case Qt::Key_Down:
      MakeCurrent(current_ + 1);
      return;
    case Qt::Key_Home:
      MakeCurrent(0);
      return;
    case Qt::Key_End:
      MakeCurrent(RowCount() - 1);
      return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
    case Qt::Key_F2:
      if (RowCount() > 0) {
        // Brings the row into view first, so that the value cell below is not empty when its
        // corner is taken.
        MakeCurrent(current_);
        EditRow(current_, ValueCell(current_).topLeft());
      }
      return;
    default:
      QAbstractScrollArea::keyPressEvent(event);
  }
}

bool BPropertyView::EditRow(int row, const QPoint& point) {
  if (row < 0 || row >= RowCount() || editing_) return false;
  MakeCurrent(row);
  const QRect cell = ValueCell(row);
  if (cell.isNull()) return false;
  // While Edit runs, editing_ makes mouse presses, mouse releases and nested EditRow calls do
  // nothing.
  editing_ = true;
  emit editStarted();
  const bool changed = Edit(*Row(row), viewport(), cell, point, RowHeight());
  editing_ = false;
  // Once an edit has changed a value, Changed stays true.
  changed_ = changed_ || changed;
  viewport()->update();
  emit editFinished(changed);
  return changed;
}

}  // namespace kv::ui
