/*
 * Implements the button strip. BButtonParade places its buttons left to right, keeps an image and
 * a grey copy for each click or push button, and turns a button's command into its command signal.
 * Each BButton tracks its own press and hover and paints from those states and the parade's
 * images; only ButtonClick and its subclass act on a release. ButtonPush adds a pushed state that
 * only its owner sets, and draws it like a held press. Separators have no image slot and id 0,
 * which Button never matches.
 */
#include "ui/listing/b_button.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>

#include "ui/listing/button_images.h"
#include "ui/listing/zone_paint.h"

namespace kv::ui {

// image is an index into the parade's image lists, not a pixmap; -1 gives an empty image.
BButton::BButton(BButtonParade& parade, std::uint32_t id, int image, const QString& tooltip, bool enabled)
    : QWidget(&parade), parade_(parade), id_(id), image_(image), enabled_(enabled) {
  setFixedSize(kSide, kSide);
  setToolTip(tooltip);
  setAttribute(Qt::WA_Hover);
}

void BButton::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // Disabling drops a press in progress, so the release that follows is ignored and sends nothing.
  if (!enabled) pressed_ = false;
  update();
}

void BButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), ThemeColor(kSlotPaneBk));
  // A drawn-in button gets the face colour inset by one pixel inside a frame; an enabled button
  // under the mouse gets only the hot frame.
  if (DrawnIn()) {
    painter.fillRect(rect().adjusted(1, 1, -1, -1), ThemeColor(kSlotScrollButtonFace));
    painter.setPen(ThemeColor(kSlotButtonFrame));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
  } else if (hot_ && enabled_) {
    painter.setPen(ThemeColor(kSlotButtonHotFrame));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
  }
  const QPixmap& image = parade_.ImageOf(image_, enabled_);
  // The image is centred and drawn one pixel right and down while the button is drawn in.
  const int shift = DrawnIn() ? 1 : 0;
  painter.drawPixmap((width() - kButtonImageSide) / 2 + shift, (height() - kButtonImageSide) / 2 + shift, image);
}

void BButton::enterEvent(QEnterEvent*) {
  hot_ = true;
  update();
}

void BButton::leaveEvent(QEvent*) {
  hot_ = false;
  update();
}

void BButton::mousePressEvent(QMouseEvent* event) {
  if (!enabled_ || event->button() != Qt::LeftButton) return;
  pressed_ = true;
  update();
}

void BButton::mouseReleaseEvent(QMouseEvent* event) {
  // A release with no recorded press, such as from another mouse button or on a disabled button,
  // is ignored.
  if (!pressed_) return;
  pressed_ = false;
  update();
  // Released learns whether the pointer is still over the button, so a drag off the button before
  // release sends nothing.
  Released(rect().contains(event->position().toPoint()));
}

void ButtonClick::Released(bool over) {
  // The command is sent only for a release over the button while it is enabled.
  if (over && enabled_) parade_.Send(id_);
}

void ButtonPush::SetPushed(bool pushed) {
  if (pushed_ == pushed) return;
  pushed_ = pushed;
  update();
}

// With id 0 and image -1, a separator has no image slot, and Button never finds it.
ButtonSeparator::ButtonSeparator(BButtonParade& parade) : BButton(parade, 0, -1, QString(), false) {
  setFixedSize(kWidth, kSide);
}

void ButtonSeparator::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), ThemeColor(kSlotPaneBk));
  painter.setPen(ThemeColor(kSlotSeparator));
  // The line runs down the middle, 3 pixels below the top and 4 above the bottom.
  painter.drawLine(width() / 2, 3, width() / 2, height() - 4);
}

BButtonParade::BButtonParade(QWidget* parent) : QWidget(parent) {
  // The strip is 2 pixels taller than a button above and below.
  setFixedHeight(BButton::kSide + 4);
  setAutoFillBackground(false);
}

void BButtonParade::Place(BButton* button) {
  // Buttons sit 2 pixels from the top and one pixel apart from right_, which starts at 2. Two
  // 22-pixel buttons go at x 2 and 25; right_ is then 48 and the minimum width 50.
  button->move(right_, 2);
  right_ += button->width() + 1;
  setMinimumWidth(right_ + 2);
  buttons_.push_back(button);
  button->show();
}

void BButtonParade::AddClick(std::uint32_t id, const QString& tooltip, bool enabled) {
  // Both image lists grow together, so the new button's index, the last position, gives its colour
  // image and its grey copy.
  images_.push_back(ButtonImage(id));
  grey_.push_back(GreyImage(images_.back()));
  Place(new ButtonClick(*this, id, static_cast<int>(images_.size()) - 1, tooltip, enabled));
}

void BButtonParade::AddPush(std::uint32_t id, const QString& tooltip, bool enabled) {
  images_.push_back(ButtonImage(id));
  grey_.push_back(GreyImage(images_.back()));
  Place(new ButtonPush(*this, id, static_cast<int>(images_.size()) - 1, tooltip, enabled));
}

void BButtonParade::AddSeparator() { Place(new ButtonSeparator(*this)); }

BButton* BButtonParade::Button(std::uint32_t id) const {
  for (BButton* button : buttons_) {
    // Id 0 never matches, so separators cannot be found. With duplicate ids, the first button
    // placed wins.
    if (button->Id() == id && id != 0) return button;
  }
  return nullptr;
}

bool BButtonParade::IsEnabled(std::uint32_t id) const {
  const BButton* button = Button(id);
  return button != nullptr && button->IsEnabled();
}

void BButtonParade::SetEnabled(std::uint32_t id, bool enabled) {
  if (BButton* button = Button(id)) button->SetEnabled(enabled);
}

bool BButtonParade::IsPushed(std::uint32_t id) const {
  // A button that is not a push button counts as not pushed, and SetPushed ignores it.
  const auto* push = dynamic_cast<const ButtonPush*>(Button(id));
  return push != nullptr && push->IsPushed();
}

void BButtonParade::SetPushed(std::uint32_t id, bool pushed) {
  if (auto* push = dynamic_cast<ButtonPush*>(Button(id))) push->SetPushed(pushed);
}

const QPixmap& BButtonParade::ImageOf(int index, bool enabled) const {
  static const QPixmap none;
  // An index outside the lists, such as a separator's -1, gives the empty pixmap, which lives for
  // the rest of the program.
  if (index < 0 || index >= images_.size()) return none;
  return enabled ? images_[index] : grey_[index];
}

void BButtonParade::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), ThemeColor(kSlotPaneBk));
}

}  // namespace kv::ui
