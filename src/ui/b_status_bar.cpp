/*
 * Draws a row of bevelled fields, maps mouse positions back to them and runs a highlight timer for
 * each field. Subclasses set field widths in LayoutFields, which runs on each resize and font
 * change. paintEvent and FieldAt both walk the fields left to right and skip any of width 0 or
 * less, so a click or tooltip lands on the field drawn under it. Highlighting swaps a field's
 * colours and starts its timer; timerEvent restores them and calls HighlightEnded.
 */
#include "ui/b_status_bar.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimerEvent>
#include <QToolTip>

#include "ui/theme_paint.h"

namespace kv::ui {

// One timer per field, indexed like fields_. Every field starts with the bar's background and
// normal text colour.
BStatusBar::BStatusBar(int fieldCount, int stretchField, QWidget* parent)
    : QWidget(parent),
      fields_(static_cast<std::size_t>(fieldCount)),
      timers_(static_cast<std::size_t>(fieldCount)),
      stretchField_(stretchField),
      background_(ThemeColor(0)),
      highlightBackground_(ThemeColor(42)),
      highlightText_(ThemeColor(43)) {
  for (StatusField& field : fields_) {
    field.textColor = ThemeColor(4);
    field.background = background_;
  }
  setFont(MakeFixedFont(FixedFace::kStatusBar));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

// Three pixels of margin above and below the text, matching the inner rectangle that paintEvent
// draws into.
QSize BStatusBar::sizeHint() const { return {100, fontMetrics().height() + 6}; }

void BStatusBar::SetBarFont(const QFont& font) {
  setFont(font);
  // The size hint follows the font, so the layout is told of the change before the fields are laid
  // out again.
  updateGeometry();
  LayoutFields(width(), height());
  update();
}

// Only later highlights use the new colours; a field already highlighted keeps its colours until
// the highlight ends.
void BStatusBar::SetHighlightColors(const QColor& background, const QColor& text) {
  highlightBackground_ = background;
  highlightText_ = text;
}

void BStatusBar::SetFieldText(int index, const QString& text) {
  StatusField& field = fields_.at(index);
  if (field.text == text) return;
  field.text = text;
  update();
}

void BStatusBar::StopHighlight(int field) {
  timers_.at(field).stop();
  fields_.at(field).background = background_;
  fields_.at(field).textColor = ThemeColor(4);
}

void BStatusBar::SetMessage(const QString& text) {
  StopHighlight(stretchField_);
  fields_.at(stretchField_).text = text;
  update();
}

void BStatusBar::Highlight(int seconds) {
  if (seconds != 0) HighlightField(stretchField_, seconds);
}

void BStatusBar::HighlightField(int field, int seconds) {
  StatusField& target = fields_.at(field);
  target.background = highlightBackground_;
  target.textColor = highlightText_;
  // Starting a running timer restarts it, so a new highlight extends the old one rather than
  // stacking. repaint shows the highlight at once instead of waiting for the event loop.
  timers_.at(field).start(seconds * 1000, this);
  repaint();
}

bool BStatusBar::IsHighlighted(int field) const { return timers_.at(field).isActive(); }

// Only the first timeout matters: StopHighlight stops the timer, so the highlight ends once. By
// default, HighlightEnded then clears the field's text.
void BStatusBar::timerEvent(QTimerEvent* event) {
  for (int i = 0; i < FieldCount(); ++i) {
    if (timers_[i].timerId() != event->timerId()) continue;
    StopHighlight(i);
    HighlightEnded(i);
    update();
    return;
  }
  QWidget::timerEvent(event);
}

void BStatusBar::HighlightEnded(int field) { fields_.at(field).text.clear(); }

void BStatusBar::ClearFields() {
  for (int i = 0; i < FieldCount(); ++i) {
    StopHighlight(i);
    fields_[i].text.clear();
  }
  update();
}

int BStatusBar::FieldAt(int x, int* offset) const {
  int left = 0;
  // Example: with widths 50, 0 and 30, x 60 skips the second field and gives field 2 at offset 10.
  for (int i = 0; i < FieldCount(); ++i) {
    const int width = fields_[i].width;
    if (width <= 0) continue;
    if (x >= left && x < left + width) {
      if (offset != nullptr) *offset = x - left;
      return i;
    }
    left += width;
  }
  return -1;
}

void BStatusBar::Click(int x, StatusClick click) {
  const int field = FieldAt(x);
  if (field < 0) return;
  // Set only while the signal's slots run, so ClickedField is -1 at any other time.
  clickedField_ = field;
  emit fieldClicked(field, click);
  clickedField_ = -1;
}

void BStatusBar::mousePressEvent(QMouseEvent* event) {
  const int x = static_cast<int>(event->position().x());
  if (event->button() == Qt::LeftButton) Click(x, StatusClick::kLeft);
  else if (event->button() == Qt::RightButton) Click(x, StatusClick::kRight);
}

void BStatusBar::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) Click(static_cast<int>(event->position().x()), StatusClick::kDouble);
}

bool BStatusBar::FieldTip(int field, int, QString* tip, int* id) const {
  *id = field;
  *tip = fields_.at(field).tip.left(256);
  return !tip->isEmpty();
}

bool BStatusBar::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    int offset = 0;
    const int field = FieldAt(help->pos().x(), &offset);
    QString tip;
    int id = 0;
    if (field >= 0 && FieldTip(field, offset, &tip, &id)) QToolTip::showText(help->globalPos(), tip, this);
    else QToolTip::hideText();
    // The tooltip event is always taken, so a field without a tip hides any tip shown before.
    return true;
  }
  return QWidget::event(event);
}

void BStatusBar::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  LayoutFields(width(), height());
}

void BStatusBar::PaintOver(QPainter&, const QRect&) {}

void BStatusBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRect client = rect();
  painter.fillRect(client, background_);
  const QColor dark = ThemeColor(2);
  const QColor light = ThemeColor(3);
  int x = 0;
  for (StatusField& field : fields_) {
    // left is recorded even for a hidden field, as the x where the next drawn field starts.
    field.left = x;
    if (field.width <= 0) continue;
    const QRect box(x + 1, 0, field.width - 2, client.height());
    painter.fillRect(box, field.background);
    // A raised field is lit at the top and left and shaded at the bottom and right; a sunken one
    // is the reverse.
    const QColor& upperLeft = field.raised ? light : dark;
    const QColor& lowerRight = field.raised ? dark : light;
    painter.setPen(upperLeft);
    painter.drawLine(box.topLeft(), box.topRight());
    painter.drawLine(box.topLeft(), box.bottomLeft());
    painter.setPen(lowerRight);
    painter.drawLine(box.bottomLeft(), box.bottomRight());
    painter.drawLine(box.topRight(), box.bottomRight());
    if (field.visible && !field.text.isEmpty()) {
      painter.setPen(field.textColor);
      const QRect inner(x + 3, 3, field.width - 6, client.height() - 6);
      painter.drawText(inner, static_cast<int>(field.alignment) | Qt::TextSingleLine,
                       painter.fontMetrics().elidedText(field.text, Qt::ElideRight, inner.width()));
    }
    x += field.width;
  }
  PaintOver(painter, client);
}

}  // namespace kv::ui
