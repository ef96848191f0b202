// BStatusBar: a bar of fields along the bottom of a window.
//
// Fields are laid out left to right by LayoutFields; a field of width 0 or
// less is neither drawn nor clickable. One field stretches over what the
// others leave. A field can be highlighted for some seconds: its timer
// belongs to the bar, so a highlight must be asked for on the bar's thread
// (a worker's text reaches it through its window's event queue first).
// Clicks on a field are reported with the field index and the kind of click;
// the clicked field is remembered only while the signal runs. Interface
// thread.
#pragma once

#include <QBasicTimer>
#include <QColor>
#include <QString>
#include <QWidget>
#include <vector>

namespace kv::ui {

struct StatusField {
  QString text;
  QString tip;
  QColor textColor;
  QColor background;
  Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
  bool raised = false;
  int left = 0;
  int width = 0;
  bool visible = true;
};

// The kinds of click a bar reports.
enum class StatusClick { kLeft = 0, kRight = 2, kDouble = 5 };

class BStatusBar : public QWidget {
  Q_OBJECT

 public:
  BStatusBar(int fieldCount, int stretchField, QWidget* parent = nullptr);

  void SetMessage(const QString& text);
  void Highlight(int seconds);
  void HighlightField(int field, int seconds);
  bool IsHighlighted(int field) const;
  // The field under x and x's offset inside it; -1 beyond the last field.
  int FieldAt(int x, int* offset = nullptr) const;
  int ClickedField() const { return clickedField_; }

  int FieldCount() const { return static_cast<int>(fields_.size()); }
  const StatusField& Field(int index) const { return fields_.at(index); }
  QString FieldText(int index) const { return fields_.at(index).text; }
  void SetFieldText(int index, const QString& text);

  virtual void ClearFields();
  void SetBarFont(const QFont& font);
  void SetHighlightColors(const QColor& background, const QColor& text);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 signals:
  void fieldClicked(int field, kv::ui::StatusClick click);

 protected:
  virtual void PaintOver(QPainter& painter, const QRect& client);
  virtual void HighlightEnded(int field);
  virtual void LayoutFields(int width, int height) = 0;
  virtual bool FieldTip(int field, int x, QString* tip, int* id) const;

  StatusField& MutableField(int index) { return fields_.at(index); }
  int StretchField() const { return stretchField_; }

  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void timerEvent(QTimerEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void Click(int x, StatusClick click);
  void StopHighlight(int field);

  std::vector<StatusField> fields_;
  std::vector<QBasicTimer> timers_;
  int stretchField_;
  QColor background_;
  QColor highlightBackground_;
  QColor highlightText_;
  int clickedField_ = -1;
};

}  // namespace kv::ui
