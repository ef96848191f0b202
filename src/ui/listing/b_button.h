// The buttons of the button bars: BButton (an id, an image index, a
// tooltip, enabled, hot and pressed), ButtonClick (sends its command on a
// release over it), ButtonPush (a toggle whose pushed state its owner sets)
// and ButtonSeparator (a gap), and the strip that holds them, BButtonParade,
// with its image list and the grey copies disabled buttons show. A disabled
// button sends nothing. Interface thread.
#pragma once

#include <QPixmap>
#include <QVector>
#include <QWidget>
#include <cstdint>

namespace kv::ui {

class BButtonParade;

class BButton : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kSide = 22;

  BButton(BButtonParade& parade, std::uint32_t id, int image, const QString& tooltip, bool enabled);
  std::uint32_t Id() const { return id_; }
  int Image() const { return image_; }
  bool IsEnabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool IsHot() const { return hot_; }
  bool IsPressed() const { return pressed_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  // Drawn pushed in (push buttons that are on).
  virtual bool DrawnIn() const { return pressed_; }
  virtual void Released(bool over) { (void)over; }

  BButtonParade& parade_;
  std::uint32_t id_;
  int image_;
  bool enabled_;
  bool hot_ = false;
  bool pressed_ = false;
};

class ButtonClick : public BButton {
  Q_OBJECT
 public:
  using BButton::BButton;

 protected:
  void Released(bool over) override;
};

class ButtonPush final : public ButtonClick {
  Q_OBJECT
 public:
  using ButtonClick::ButtonClick;
  bool IsPushed() const { return pushed_; }
  void SetPushed(bool pushed);

 protected:
  bool DrawnIn() const override { return pressed_ || pushed_; }

 private:
  bool pushed_ = false;
};

class ButtonSeparator final : public BButton {
  Q_OBJECT
 public:
  static constexpr int kWidth = 8;
  explicit ButtonSeparator(BButtonParade& parade);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent*) override {}
  void mouseReleaseEvent(QMouseEvent*) override {}
};

class BButtonParade : public QWidget {
  Q_OBJECT

 public:
  explicit BButtonParade(QWidget* parent = nullptr);

  void AddClick(std::uint32_t id, const QString& tooltip, bool enabled = true);
  void AddPush(std::uint32_t id, const QString& tooltip, bool enabled = true);
  void AddSeparator();

  bool IsEnabled(std::uint32_t id) const;
  void SetEnabled(std::uint32_t id, bool enabled);
  bool IsPushed(std::uint32_t id) const;
  void SetPushed(std::uint32_t id, bool pushed);
  BButton* Button(std::uint32_t id) const;
  const QVector<BButton*>& Buttons() const { return buttons_; }

  const QPixmap& ImageOf(int index, bool enabled) const;
  // The button sends its command to the strip's owner.
  void Send(std::uint32_t id) { emit command(id); }

 signals:
  void command(std::uint32_t id);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void Place(BButton* button);

  QVector<BButton*> buttons_;
  QVector<QPixmap> images_;
  QVector<QPixmap> grey_;
  int right_ = 2;
};

}  // namespace kv::ui
