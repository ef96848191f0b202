/*
 * Gives dialogs the theme's colours through their palette. When a caller's rectangle is set, it is
 * applied once at the first show, and the geometry is written back on accept.
 */
#include "ui/theme_dialog.h"

#include <QPalette>

#include "ui/theme_paint.h"

namespace kv::ui {
namespace {

constexpr int kDialogSlot = 0;
constexpr int kTextSlot = 5;
constexpr int kEditSlot = 14;

}  // namespace

ThemeDialog::ThemeDialog(QWidget* parent) : QDialog(parent) {
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, ThemeColor(kDialogSlot));
  palette.setColor(QPalette::Button, ThemeColor(kDialogSlot));
  palette.setColor(QPalette::Base, ThemeColor(kEditSlot));
  for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
    // Only the active and inactive groups get the text colour; disabled text keeps the style's
    // own.
    palette.setColor(QPalette::Active, role, ThemeColor(kTextSlot));
    palette.setColor(QPalette::Inactive, role, ThemeColor(kTextSlot));
  }
  setPalette(palette);
  setAutoFillBackground(true);
}

void ThemeDialog::showEvent(QShowEvent* event) {
  if (!placed_ && placement_ != nullptr && !placement_->isEmpty()) setGeometry(*placement_);
  // Set even when nothing was applied, so a later show never moves a dialog the user has placed.
  placed_ = true;
  QDialog::showEvent(event);
}

void ThemeDialog::accept() {
  if (placement_ != nullptr) *placement_ = geometry();
  QDialog::accept();
}

}  // namespace kv::ui
