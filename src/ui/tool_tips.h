// The main window's tooltips: shown after the mouse rests 1000 ms, kept for
// 30 seconds, several lines and as wide as the text needs. Installed once on
// the application by the main window. Interface thread.
#pragma once

#include <QObject>

namespace kv::ui {

inline constexpr int kToolTipDelayMs = 1000;
inline constexpr int kToolTipShownMs = 30000;

class ToolTipPolicy final : public QObject {
  Q_OBJECT

 public:
  // Installs the policy on the application (once; later calls do nothing).
  static void Install();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  explicit ToolTipPolicy(QObject* parent) : QObject(parent) {}
};

}  // namespace kv::ui
