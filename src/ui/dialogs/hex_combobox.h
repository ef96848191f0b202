// HexCombobox: an editable combo box whose edit part can be covered by a
// HexEditline. While the editor is shown (hex mode) the box's text is the
// editor's digits, otherwise the combo's own edit text; switching carries
// the text across (a text that is no hex loses what does not parse).
//
// Focus, a choice from the list and the list closing give the editor the
// focus while it is shown. With the list closed, Enter, Escape, Page Up,
// Page Down and F1-F12 go on to the dialog; Up and Down stay with the combo,
// which steps through its list. Chosen entries are never added to the list:
// the history is the caller's. Interface thread.
#pragma once

#include <QComboBox>

namespace kv::ui {

class HexEditline;

class HexCombobox final : public QComboBox {
  Q_OBJECT

 public:
  explicit HexCombobox(QWidget* parent = nullptr);

  // Shows or hides the editor over the edit part.
  void SetHexMode(bool on);
  bool HexMode() const { return hexMode_; }
  // The text of the visible edit.
  QString Text() const;
  // Sets both edits (the editor takes the text's leading bytes).
  void SetText(const QString& text);
  void SetMaxLength(int length);
  HexEditline* Editor() const { return editor_; }

  void hidePopup() override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void PlaceEditor();

  HexEditline* editor_;
  bool hexMode_ = false;
};

}  // namespace kv::ui
