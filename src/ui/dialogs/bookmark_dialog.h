// DBookmark: the bookmark dialog (dialog 1007), opened from the bookmarks
// tab.
//
// A note of at most 256 characters and the colour kind as four radio buttons
// r, g, b, y (kinds 0 to 3), each under the bookmark flag in its colour; a
// click on a flag selects the radio below it. The caller stores Note() and
// Kind() on OK. Interface thread.
#pragma once

#include <QString>
#include <array>
#include <cstdint>

#include "ui/theme_dialog.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace kv::ui {

inline constexpr int kBookmarkDialogId = 1007;
inline constexpr int kBookmarkNoteLimit = 256;

class DBookmark final : public ThemeDialog {
  Q_OBJECT

 public:
  DBookmark(const QString& note, std::int32_t kind, QWidget* parent = nullptr);

  QString Note() const;
  // 0 r, 1 g, 2 b, 3 y.
  std::int32_t Kind() const;

  QLineEdit* NoteEdit() const { return note_; }
  QLabel* Flag(int kind) const { return flags_[static_cast<std::size_t>(kind)]; }
  QRadioButton* Radio(int kind) const { return radios_[static_cast<std::size_t>(kind)]; }
  QPushButton* OkButton() const { return ok_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QLineEdit* note_;
  std::array<QLabel*, 4> flags_{};
  std::array<QRadioButton*, 4> radios_{};
  QPushButton* ok_;
};

}  // namespace kv::ui
