// BTabber: panes that share one place, switched by a strip of tabs.
//
// Each tab (BTabOne) shows one pane; the active tab's pane fills the page
// and the others are hidden. The strip lies on one edge (b_tabber_draw.h);
// tabs are painted in the TabVS2003 style, each with a strip of its colour
// on its outer edge. When the tabs are longer than the strip, two scroll
// buttons (BTabButton 37 back, 39 forward) at the strip's end move the first
// tab shown. A middle click on a tab asks for it to be closed, only when the
// owner allows closing. Interface thread.
#pragma once

#include <QFont>
#include <QPixmap>
#include <QString>
#include <memory>
#include <vector>

#include "ui/panes/b_pane.h"
#include "ui/panes/b_tabber_draw.h"

namespace kv::ui {

struct BTabOne {
  std::uint32_t id = 0;
  QString caption;
  QWidget* pane = nullptr;
  std::uint32_t color = 0xFFFFFF;  // 0x00BBGGRR
  QPixmap image;                    // drawn before the caption; null for none
};

class BTabButton final : public QWidget {
  Q_OBJECT

 public:
  static constexpr std::uint32_t kBack = 37;
  static constexpr std::uint32_t kForward = 39;
  BTabButton(std::uint32_t id, QWidget* parent);
  std::uint32_t Id() const { return id_; }

 signals:
  void clicked(std::uint32_t id);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  std::uint32_t id_;
};

class BTabber : public BPane {
  Q_OBJECT

 public:
  BTabber(QWidget* parent, std::uint32_t id);
  ~BTabber() override;

  // Adds pane (which the tabber takes) under caption; id 0 numbers it after
  // the last. Shows it when show is set or it is the first tab.
  std::uint32_t AddTab(QWidget* pane, const QString& caption, bool show, std::uint32_t id = 0);
  void SetTabColor(std::uint32_t id, std::uint32_t color);
  // A small image before tab id's caption (a null pixmap takes it away).
  void SetTabImage(std::uint32_t id, const QPixmap& image);
  void SetFont(const QString& face, int points, bool bold);
  bool Activate(std::uint32_t id);
  // Takes the tab out; its pane goes back to the caller (hidden, no parent).
  QWidget* Remove(std::uint32_t id);

  void SetStripEdge(int edge);
  int StripEdge() const { return draw_->Edge(); }
  void SetClosable(bool closable) { closable_ = closable; }

  std::uint32_t ActiveId() const { return active_; }
  QWidget* ActivePane() const;
  const std::vector<BTabOne>& Tabs() const { return tabs_; }
  const BTabOne* Tab(std::uint32_t id) const;
  // The strip's thickness across; a tabber is never smaller than it.
  int StripThickness() const;
  QRect StripRect() const;
  // Where tab id is drawn (empty when scrolled out).
  QRect TabRect(std::uint32_t id) const;
  int FirstShown() const { return first_; }
  bool Scrolls() const;
  BTabButton* ScrollButton(std::uint32_t id) const;

 signals:
  void tabActivated(std::uint32_t id);
  void closeRequested(std::uint32_t id);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  int NaturalSize() const override { return StripThickness(); }

 private:
  int TabLength(const BTabOne& tab) const;
  int TabAt(QPoint at) const;  // index, -1 outside the tabs
  void LayoutPage();
  void Scroll(std::uint32_t button);
  // The strip without the scroll buttons when they show.
  QRect TabArea() const;

  std::vector<BTabOne> tabs_;
  std::unique_ptr<BTabberDraw> draw_;
  QFont font_;
  BTabButton* back_;
  BTabButton* forward_;
  std::uint32_t active_ = 0;
  int first_ = 0;
  bool closable_ = false;
};

}  // namespace kv::ui
