#include "ui/start_screen.h"

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFontDatabase>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QVBoxLayout>

#include "ui/qt_text.h"
#include "ui/window_events.h"

namespace kv::ui {
namespace {

// The grey theme's colours of the start screen and the start log.
const QColor kStartBackground(128, 128, 128);
const QColor kLogBackground(255, 255, 255);
const QColor kLogText(0, 0, 0);
const QColor kLogAccent(255, 0, 0);
const QColor kBannerNavy(0, 0, 128);
const QColor kBannerBlue(12, 133, 222);
const QColor kLightBlue(136, 204, 254);
constexpr int kLogWidthPercent = 35;

}  // namespace

StartPane::StartPane(QWidget* parent) : QWidget(parent) {
  setObjectName("startPane");
  setAcceptDrops(true);
}

void StartPane::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), kStartBackground);
}

void StartPane::mouseDoubleClickEvent(QMouseEvent*) { emit openRequested(); }

void StartPane::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void StartPane::dropEvent(QDropEvent* event) {
  const QList<QUrl> urls = event->mimeData()->urls();
  // Only the first dropped item counts; one that is not a file opens nothing.
  if (urls.isEmpty() || !urls.front().isLocalFile()) return;
  event->acceptProposedAction();
  emit fileDropped(urls.front().toLocalFile());
}

StartLogPane::StartLogPane(DocumentLog& log, std::vector<BannerLine> banner, QWidget* parent)
    : QWidget(parent), log_(log), banner_(std::move(banner)), text_(new QPlainTextEdit) {
  setObjectName("startLog");
  text_->setReadOnly(true);
  text_->setLineWrapMode(QPlainTextEdit::NoWrap);
  text_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  QPalette palette = text_->palette();
  palette.setColor(QPalette::Base, kLogBackground);
  palette.setColor(QPalette::Text, kLogText);
  text_->setPalette(palette);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(text_);
  Refresh();
  log_.SetListener(this);
}

StartLogPane::~StartLogPane() { log_.SetListener(nullptr); }

QString StartLogPane::Text() const { return text_->toPlainText(); }

void StartLogPane::OnLogLine(std::int32_t, const LogLine&, bool) { PostChanged(); }

void StartLogPane::OnLogLinesDropped(std::int32_t) { PostChanged(); }

void StartLogPane::PostChanged() {
  if (!changePosted_.exchange(true)) QCoreApplication::postEvent(this, new QEvent(kLogChangedEvent));
}

bool StartLogPane::event(QEvent* event) {
  if (event->type() == kLogChangedEvent) {
    changePosted_.store(false);
    Refresh();
    return true;
  }
  return QWidget::event(event);
}

void StartLogPane::Refresh() {
  text_->clear();
  QTextCursor cursor(text_->document());
  // Style 0 plain, 1 and 2 the banner's, 3 light blue, 4 the accent.
  QTextCharFormat formats[5];
  formats[1].setForeground(kBannerNavy);
  formats[2].setForeground(kBannerBlue);
  formats[3].setForeground(kLightBlue);
  formats[4].setForeground(kLogAccent);
  bool first = true;
  const auto add = [&](const QString& text, const QTextCharFormat& format) {
    if (!first) cursor.insertBlock();
    first = false;
    cursor.insertText(text, format);
  };
  for (const BannerLine& line : banner_) add(line.text, formats[line.style >= 0 && line.style < 5 ? line.style : 0]);
  for (const LogLine& line : log_.Lines()) {
    QString text = ToQString(line.text);
    // A first character 1 to 6 selects the line's style and is not shown.
    int style = line.style == kLogStyleError ? 4 : 0;
    if (!text.isEmpty() && text[0].unicode() >= 1 && text[0].unicode() <= 6) {
      style = text[0].unicode() < 5 ? text[0].unicode() : 0;
      text.remove(0, 1);
    }
    add(text, formats[style]);
  }
}

StartScreen::StartScreen(DocumentLog& startLog, std::vector<BannerLine> banner, QWidget* parent)
    : QWidget(parent), pane_(new StartPane(this)), logPane_(new StartLogPane(startLog, std::move(banner), this)) {
  setObjectName("startScreen");
}

void StartScreen::resizeEvent(QResizeEvent*) {
  const int logWidth = width() * kLogWidthPercent / 100;
  pane_->setGeometry(0, 0, width() - logWidth, height());
  logPane_->setGeometry(width() - logWidth, 0, logWidth, height());
}

}  // namespace kv::ui
