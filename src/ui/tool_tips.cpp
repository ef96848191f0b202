#include "ui/tool_tips.h"

#include <QApplication>
#include <QHelpEvent>
#include <QProxyStyle>
#include <QToolTip>
#include <QWidget>

namespace kv::ui {
namespace {

// Qt's own wake-up delay is a style hint.
class ToolTipDelayStyle final : public QProxyStyle {
 public:
  using QProxyStyle::QProxyStyle;
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* answer) const override {
    if (hint == SH_ToolTip_WakeUpDelay) return kToolTipDelayMs;
    return QProxyStyle::styleHint(hint, option, widget, answer);
  }
};

}  // namespace

void ToolTipPolicy::Install() {
  if (qApp == nullptr || qApp->findChild<ToolTipPolicy*>(QString(), Qt::FindDirectChildrenOnly) != nullptr) return;
  auto* policy = new ToolTipPolicy(qApp);
  qApp->installEventFilter(policy);
  QApplication::setStyle(new ToolTipDelayStyle(QApplication::style()->name()));
}

bool ToolTipPolicy::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::ToolTip || !watched->isWidgetType()) return false;
  auto* widget = static_cast<QWidget*>(watched);
  // A widget with its own duration, or one that draws its own tips (no
  // tooltip text), keeps its way.
  if (widget->toolTip().isEmpty() || widget->toolTipDuration() > 0) return false;
  const auto* help = static_cast<QHelpEvent*>(event);
  QToolTip::showText(help->globalPos(), widget->toolTip(), widget, QRect(), kToolTipShownMs);
  return true;
}

}  // namespace kv::ui
