// BPropertyView: the property grid of one options section.
//
// One row per listed property, in section order: the name on the left, the
// value cell on the right (painted by the property's kind, property_cell.h),
// in the theme's grid colours and the "Helv" 9 font; rows are the font's
// height + 2 pixels, and a vertical scroll bar (one row per step) appears
// when they do not fit. A click on a value cell (press and release on the
// same cell) edits the property in place; a press on a folder's button
// shows it sunken until the release. The keyboard edits the current row
// (Enter, Space or F2; Up, Down, Home and End move it). The grid remembers
// when any edit changed a value and tells its owner when an edit starts and
// ends, so that the dialog can hold its buttons meanwhile. Interface thread.
#pragma once

#include <QAbstractScrollArea>
#include <vector>

namespace kv {
class BProperty;
class BPropertySection;
}  // namespace kv

namespace kv::ui {

class BPropertyView final : public QAbstractScrollArea {
  Q_OBJECT

 public:
  explicit BPropertyView(BPropertySection& section, QWidget* parent = nullptr);

  BPropertySection& Section() const { return section_; }
  int RowCount() const { return static_cast<int>(rows_.size()); }
  BProperty* Row(int row) const { return rows_[static_cast<std::size_t>(row)]; }
  int RowHeight() const;
  // The cells of a row in the viewport's coordinates (empty when scrolled
  // out of sight).
  QRect NameCell(int row) const;
  QRect ValueCell(int row) const;
  int CurrentRow() const { return current_; }
  // The row under a viewport point, or -1.
  int RowAt(const QPoint& point) const;

  // Edits row as a click at point (viewport coordinates) would; true when
  // the value changed.
  bool EditRow(int row, const QPoint& point);
  bool Editing() const { return editing_; }
  // Some edit changed a value since the grid was made.
  bool Changed() const { return changed_; }

  QSize sizeHint() const override;

 signals:
  void editStarted();
  void editFinished(bool changed);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  int FirstRow() const;
  int NameWidth() const;
  int VisibleRows() const;
  void UpdateScrollBar();
  void MakeCurrent(int row);

  BPropertySection& section_;
  std::vector<BProperty*> rows_;
  int current_ = 0;
  int pressedRow_ = -1;
  bool buttonDown_ = false;
  bool editing_ = false;
  bool changed_ = false;
};

}  // namespace kv::ui
