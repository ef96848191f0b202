/*
 * Shows a strip of tabs along one edge and, below it, the page of the active tab. tabs_ keeps the
 * tabs in insertion order, active_ holds the active tab's id, and first_ indexes the first tab
 * drawn when the strip is too short for all of them. draw_ supplies the edge-dependent geometry of
 * the strip, page, tabs and text rotation. After each change, LayoutPage shows only the active
 * page and sets the scroll buttons, and paintEvent draws the tabs starting at first_. A left press
 * activates a tab, and a middle-button release on a closable tabber asks the owner to close it.
 */
#include "ui/panes/b_tabber.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

#include "ui/panes/glyph_list.h"
#include "ui/theme_paint.h"

namespace kv::ui {

namespace {
constexpr int kTabPadding = 16;  // along the tab, around the caption
constexpr int kImageGap = 3;     // between a tab's image and its caption
constexpr int kStripLead = 2;    // before the first tab
}  // namespace

BTabButton::BTabButton(std::uint32_t id, QWidget* parent) : QWidget(parent), id_(id) {
  // Any id other than kBack is named as the forward button.
  setObjectName(id == kBack ? "tabBack" : "tabForward");
}

void BTabButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().window());
  painter.setPen(palette().mid().color());
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
  const auto* tabber = qobject_cast<const BTabber*>(parentWidget());
  const bool vertical = tabber != nullptr && (tabber->StripEdge() == kTabStripLeft || tabber->StripEdge() == kTabStripRight);
  // A strip on the left or right edge scrolls vertically, so its buttons show up and down arrows.
  const int glyph = vertical ? (id_ == kBack ? kGlyphUp : kGlyphDown) : (id_ == kBack ? kGlyphLeft : kGlyphRight);
  // The image follows the button's enabled state.
  const QPixmap& image = TabButtonImages().At(glyph, isEnabled());
  painter.drawPixmap((width() - image.width()) / 2, (height() - image.height()) / 2, image);
}

void BTabButton::mousePressEvent(QMouseEvent* event) {
  // The button emits its own id, so one Scroll slot serves both buttons.
  if (event->button() == Qt::LeftButton) emit clicked(id_);
}

BTabber::BTabber(QWidget* parent, std::uint32_t id)
    : BPane(parent, id),
      draw_(MakeTabberDraw(kTabStripTop)),
      font_(MakeFixedFont(FixedFace::kFileTabs)),
      back_(new BTabButton(BTabButton::kBack, this)),
      forward_(new BTabButton(BTabButton::kForward, this)) {
  connect(back_, &BTabButton::clicked, this, &BTabber::Scroll);
  connect(forward_, &BTabButton::clicked, this, &BTabber::Scroll);
  // Both buttons stay hidden until the tabs overflow the strip.
  back_->hide();
  forward_->hide();
}

BTabber::~BTabber() = default;

std::uint32_t BTabber::AddTab(QWidget* pane, const QString& caption, bool show, std::uint32_t id) {
  // An id of 0 takes the last tab's id plus 1, or 1 for the first tab. For example, tabs 1 and 5
  // give 6. A repeated id is not rejected, and lookups find the first tab with it.
  if (id == 0) id = tabs_.empty() ? 1 : tabs_.back().id + 1;
  pane->setParent(this);
  pane->hide();
  tabs_.push_back({id, caption, pane});
  // The first tab added is always activated, so a page is shown as soon as one exists.
  if (show || tabs_.size() == 1) {
    Activate(id);
  } else {
    LayoutPage();
    update();
  }
  return id;
}

void BTabber::SetTabColor(std::uint32_t id, std::uint32_t color) {
  for (BTabOne& tab : tabs_) {
    // Every tab carrying the id takes the color.
    if (tab.id == id) tab.color = color;
  }
  update();
}

void BTabber::SetFont(const QString& face, int points, bool bold) {
  // Bold maps to weight 700, otherwise 400. The page is laid out again because the strip's
  // thickness follows the font height.
  font_ = MakeFont(face.toStdU16String(), points, bold ? 700 : 400);
  LayoutPage();
  update();
}

bool BTabber::Activate(std::uint32_t id) {
  // An unknown id changes nothing and returns false. A known id emits tabActivated even when it is
  // already active.
  if (Tab(id) == nullptr) return false;
  active_ = id;
  LayoutPage();
  update();
  emit tabActivated(id);
  return true;
}

QWidget* BTabber::Remove(std::uint32_t id) {
  const auto found = std::find_if(tabs_.begin(), tabs_.end(), [id](const BTabOne& tab) { return tab.id == id; });
  if (found == tabs_.end()) return nullptr;
  QWidget* pane = found->pane;
  const std::size_t index = static_cast<std::size_t>(found - tabs_.begin());
  tabs_.erase(found);
  pane->hide();
  // The page is handed back without a parent, and the caller owns it from here.
  pane->setParent(nullptr);
  // first_ is held within the remaining tabs. For example, with three tabs and first_ at 2,
  // removing one leaves first_ at 1.
  first_ = std::min(first_, std::max(static_cast<int>(tabs_.size()) - 1, 0));
  if (active_ == id) {
    active_ = 0;
    if (!tabs_.empty()) {
      // The tab that moved into the removed index takes over, or the new last tab. For example,
      // removing the active B from A, B, C activates C, while removing the active C activates B.
      // Activate lays out and repaints, hence the early return.
      Activate(tabs_[std::min(index, tabs_.size() - 1)].id);
      return pane;
    }
  }
  LayoutPage();
  update();
  return pane;
}

void BTabber::SetStripEdge(int edge) {
  draw_ = MakeTabberDraw(edge);
  LayoutPage();
  update();
}

QWidget* BTabber::ActivePane() const {
  const BTabOne* tab = Tab(active_);
  return tab != nullptr ? tab->pane : nullptr;
}

const BTabOne* BTabber::Tab(std::uint32_t id) const {
  for (const BTabOne& tab : tabs_) {
    if (tab.id == id) return &tab;
  }
  return nullptr;
}

// The strip is the font's line height plus 8 pixels thick.
int BTabber::StripThickness() const { return QFontMetrics(font_).height() + 8; }

QRect BTabber::StripRect() const { return draw_->Strip(size(), StripThickness()); }

int BTabber::TabLength(const BTabOne& tab) const {
  const int image = tab.image.isNull() ? 0 : tab.image.width() + kImageGap;
  // The caption's width plus kTabPadding, plus the image's width and kImageGap when the tab has an
  // image.
  return QFontMetrics(font_).horizontalAdvance(tab.caption) + kTabPadding + image;
}

void BTabber::SetTabImage(std::uint32_t id, const QPixmap& image) {
  for (BTabOne& tab : tabs_) {
    if (tab.id != id) continue;
    tab.image = image;
    LayoutPage();
    update();
    return;
  }
}

bool BTabber::Scrolls() const {
  int length = kStripLead;
  for (const BTabOne& tab : tabs_) length += TabLength(tab);
  // The strip scrolls once kStripLead plus all the tab lengths exceed the strip's own length.
  return length > draw_->Length(StripRect());
}

QRect BTabber::TabArea() const {
  QRect strip = StripRect();
  if (!Scrolls()) return strip;
  // Two squares of strip thickness are kept at the strip's end for the scroll buttons: at the
  // right for unrotated text, otherwise at the bottom.
  const int buttons = 2 * StripThickness();
  if (draw_->TextRotation() == 0) {
    strip.setRight(strip.right() - buttons);
  } else {
    strip.setBottom(strip.bottom() - buttons);
  }
  return strip;
}

QRect BTabber::TabRect(std::uint32_t id) const {
  const QRect area = TabArea();
  int offset = kStripLead;
  // Offsets start at first_, so tabs scrolled out before it get an empty rectangle.
  for (int i = first_; i < static_cast<int>(tabs_.size()); ++i) {
    const int length = TabLength(tabs_[i]);
    // Clipping to the area cuts a partly visible tab and gives an empty rectangle for one beyond
    // the end.
    if (tabs_[i].id == id) return draw_->Tab(area, offset, length).intersected(area);
    offset += length;
  }
  return {};
}

int BTabber::TabAt(QPoint at) const {
  for (int i = first_; i < static_cast<int>(tabs_.size()); ++i) {
    if (TabRect(tabs_[i].id).contains(at)) return i;
  }
  // The result is an index into tabs_, not a tab id.
  return -1;
}

BTabButton* BTabber::ScrollButton(std::uint32_t id) const { return id == BTabButton::kBack ? back_ : forward_; }

void BTabber::Scroll(std::uint32_t button) {
  const int last = std::max(static_cast<int>(tabs_.size()) - 1, 0);
  // Back stops at index 0 and forward stops at the last tab.
  first_ = button == BTabButton::kBack ? std::max(first_ - 1, 0) : std::min(first_ + 1, last);
  LayoutPage();
  update();
}

void BTabber::LayoutPage() {
  const QRect page = draw_->Page(size(), StripThickness());
  for (const BTabOne& tab : tabs_) {
    if (tab.id == active_) {
      tab.pane->setGeometry(page);
      tab.pane->show();
    } else {
      tab.pane->hide();
    }
  }
  const bool scrolls = Scrolls();
  // When everything fits, the strip returns to its start, so no tab stays hidden after a resize.
  if (!scrolls) first_ = 0;
  back_->setVisible(scrolls);
  forward_->setVisible(scrolls);
  if (!scrolls) return;
  const QRect strip = StripRect();
  const int t = StripThickness();
  if (draw_->TextRotation() == 0) {
    // The buttons fill the two reserved squares at the strip's end, back before forward.
    back_->setGeometry(strip.right() + 1 - 2 * t, strip.top(), t, strip.height());
    forward_->setGeometry(strip.right() + 1 - t, strip.top(), t, strip.height());
  } else {
    back_->setGeometry(strip.left(), strip.bottom() + 1 - 2 * t, strip.width(), t);
    forward_->setGeometry(strip.left(), strip.bottom() + 1 - t, strip.width(), t);
  }
  // Each button is enabled only while there is somewhere to scroll in its direction.
  back_->setEnabled(first_ > 0);
  forward_->setEnabled(first_ + 1 < static_cast<int>(tabs_.size()));
  back_->update();
  forward_->update();
}

void BTabber::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  LayoutPage();
}

void BTabber::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRect strip = StripRect();
  const QColor face = palette().window().color();
  // The strip behind the tabs is drawn slightly darker than the window colour, and the active tab
  // uses the base colour.
  painter.fillRect(strip, face.darker(108));
  const QColor line = palette().mid().color();
  const QColor activeFace = palette().base().color();
  painter.setFont(font_);
  const QRect area = TabArea();
  // The clip keeps tabs from painting under the scroll buttons.
  painter.setClipRect(area);
  for (int i = first_; i < static_cast<int>(tabs_.size()); ++i) {
    const BTabOne& tab = tabs_[i];
    const QRect r = TabRect(tab.id);
    // Tabs scrolled out or beyond the area have empty rectangles and are skipped.
    if (r.isEmpty()) continue;
    const bool active = tab.id == active_;
    painter.fillRect(r, active ? activeFace : face);
    painter.setPen(line);
    painter.drawRect(r.adjusted(0, 0, -1, -1));
    painter.fillRect(draw_->ColorStrip(r, StripThickness()), ToQColor(tab.color));
    painter.setPen(palette().windowText().color());
    painter.save();
    painter.translate(QRectF(r).center());
    painter.rotate(draw_->TextRotation());
    const bool turned = draw_->TextRotation() != 0;
    // The painter is moved to the tab's centre and turned. For rotated text, width and height are
    // swapped so the caption runs along the tab.
    const QSizeF box = turned ? QSizeF(r.height(), r.width()) : QSizeF(r.size());
    QRectF text(QPointF(-box.width() / 2, -box.height() / 2), box);
    if (!tab.image.isNull()) {
      const QSizeF image = tab.image.deviceIndependentSize();
      const qreal shift = (image.width() + kImageGap) / 2;
      const qreal captionWidth = QFontMetrics(font_).horizontalAdvance(tab.caption);
      // The image and caption are centred together as one block. For example, an image 16 wide
      // gives a shift of 9.5, and with a 60-pixel caption the image spans -39.5 to -23.5 and the
      // caption -20.5 to 39.5, leaving the 3-pixel gap.
      painter.drawPixmap(QPointF(-captionWidth / 2 - shift, -image.height() / 2), tab.image);
      text.translate(shift, 0);
    }
    painter.drawText(text, Qt::AlignCenter, tab.caption);
    painter.restore();
  }
  painter.setClipping(false);
  // The line between the strip and the page.
  painter.setPen(line);
  const QRect page = draw_->Page(size(), StripThickness());
  // The line is drawn on the side of the strip that faces the page. A top strip is the default
  // case.
  switch (draw_->Edge()) {
    case kTabStripBottom:
      painter.drawLine(strip.left(), strip.top(), strip.right(), strip.top());
      break;
    case kTabStripLeft:
      painter.drawLine(strip.right(), strip.top(), strip.right(), strip.bottom());
      break;
    case kTabStripRight:
      painter.drawLine(strip.left(), strip.top(), strip.left(), strip.bottom());
      break;
    default:
      painter.drawLine(strip.left(), strip.bottom(), strip.right(), strip.bottom());
      break;
  }
  // With no tabs, the empty page area is filled with the window colour.
  if (tabs_.empty()) painter.fillRect(page, face);
}

void BTabber::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const int index = TabAt(event->position().toPoint());
  // A left press on a visible tab activates it. Presses elsewhere in the strip do nothing.
  if (index >= 0) Activate(tabs_[index].id);
}

void BTabber::mouseReleaseEvent(QMouseEvent* event) {
  // A middle-button release only emits closeRequested. Removing the tab is left to whoever handles
  // the signal.
  if (event->button() != Qt::MiddleButton || !closable_) return;
  const int index = TabAt(event->position().toPoint());
  if (index >= 0) emit closeRequested(tabs_[index].id);
}

}  // namespace kv::ui
