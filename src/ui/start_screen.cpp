/*
 * Builds the start screen's two panes. One is a painted area that turns a double click into an
 * open request and a drop into a file path. The other is a read-only log view that redraws the
 * whole start log on the interface thread. Listener calls from the log only post one pending
 * event; its handler clears the flag and rebuilds the text with a style for each line. StartScreen
 * places the two side by side on each resize, with the log on the right.
 */
#include "ui/start_screen.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QMouseEvent>
#include <QTextBlock>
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
#include "ui/theme_paint.h"
#include "ui/window_events.h"

namespace kv::ui {
namespace {

// Theme slot numbers passed to ThemeColor: the start pane's fill and style 3's foreground.
constexpr int kStartBackgroundSlot = 48;
constexpr int kLightBlueSlot = 65;
const QColor kBannerNavy(0, 0, 128);
const QColor kBannerBlue(12, 133, 222);
// Share of the screen's width, in percent, that resizeEvent gives to the log pane.
constexpr int kLogWidthPercent = 35;

}  // namespace

StartPane::StartPane(QWidget* parent) : QWidget(parent) {
  setObjectName("startPane");
  // Without this the widget gets no drag events, so dragEnterEvent and dropEvent would never run.
  setAcceptDrops(true);
}

void StartPane::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), ThemeColor(kStartBackgroundSlot));
}

void StartPane::mouseDoubleClickEvent(QMouseEvent*) { emit openRequested(); }

void StartPane::dragEnterEvent(QDragEnterEvent* event) {
  // Only data carrying URLs is accepted for a drop, so dropEvent only ever sees URL lists.
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void StartPane::dropEvent(QDropEvent* event) {
  const QList<QUrl> urls = event->mimeData()->urls();
  // Only the first dropped item counts; one that is not a file opens nothing.
  if (urls.isEmpty() || !urls.front().isLocalFile()) return;
  event->acceptProposedAction();
  emit fileDropped(urls.front().toLocalFile());
}

StartLogPane::StartLogPane(DocumentLog& log, const AppOptions& options, QWidget* parent)
    : QWidget(parent), log_(log), options_(options), text_(new QPlainTextEdit) {
  setObjectName("startLog");
  text_->setReadOnly(true);
  text_->setLineWrapMode(QPlainTextEdit::NoWrap);
  // The filter goes on the viewport because that is the widget of a QPlainTextEdit that receives
  // its mouse events.
  text_->viewport()->installEventFilter(this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(text_);
  ApplyOptions();
  // The current lines are drawn by ApplyOptions first, so the listener only has to report later
  // changes.
  log_.SetListener(this);
}

void StartLogPane::ApplyOptions() {
  text_->setFont(MakeFont(options_.Fonts.LogFont));
  QPalette palette = text_->palette();
  palette.setColor(QPalette::Base, ToQColor(options_.UIColors.LogBk.Color()));
  palette.setColor(QPalette::Text, ToQColor(options_.UIColors.LogTxt.Color()));
  text_->setPalette(palette);
  Refresh();
}

// Detaching here keeps the log from calling a pane that no longer exists.
StartLogPane::~StartLogPane() { log_.SetListener(nullptr); }

QString StartLogPane::Text() const { return text_->toPlainText(); }

QUrl StartLogPane::AddressOfLine(const QString& line) {
  // The address runs from the first "http" in the line to its end, trimmed; text after the address
  // on the same line becomes part of the URL, and StrictMode leaves malformed input invalid.
  const qsizetype start = line.indexOf("http");
  if (start < 0) return {};
  const QUrl url(line.mid(start).trimmed(), QUrl::StrictMode);
  // Only a web address goes to the browser: the line may come from a file
  // name, and anything else (a local path, a scheme that runs a program)
  // would make a log line a way to start things.
  if (!url.isValid() || (url.scheme() != "http" && url.scheme() != "https") || url.host().isEmpty()) return {};
  return url;
}

bool StartLogPane::eventFilter(QObject* watched, QEvent* event) {
  if (watched == text_->viewport() && event->type() == QEvent::MouseButtonDblClick) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    // The position is in viewport coordinates, which is what cursorForPosition takes; the block
    // under it is the clicked line.
    const QUrl url = AddressOfLine(text_->cursorForPosition(mouse->position().toPoint()).block().text());
    if (!url.isEmpty()) QDesktopServices::openUrl(url);
    // The double click is consumed only when an address was found; otherwise the edit gets it and
    // selects a word as usual.
    return !url.isEmpty();
  }
  return QWidget::eventFilter(watched, event);
}

void StartLogPane::OnLogLine(std::int32_t, const LogLine&, bool) { PostChanged(); }

void StartLogPane::OnLogLinesDropped(std::int32_t) { PostChanged(); }

void StartLogPane::PostChanged() {
  // exchange returns the old flag, so only the first change since the last refresh posts an event,
  // and a burst of lines costs one redraw. The flag is atomic because the listener calls run on
  // the log's threads.
  if (!changePosted_.exchange(true)) QCoreApplication::postEvent(this, new QEvent(kLogChangedEvent));
}

bool StartLogPane::event(QEvent* event) {
  if (event->type() == kLogChangedEvent) {
    // Cleared before Refresh reads the lines, so a line added during the refresh posts a new event
    // instead of being missed.
    changePosted_.store(false);
    Refresh();
    return true;
  }
  return QWidget::event(event);
}

void StartLogPane::Refresh() {
  // The text is rebuilt from all of the log's lines each time, not appended to.
  text_->clear();
  QTextCursor cursor(text_->document());
  // Style 0 plain, 1 and 2 the banner's, 3 light blue, 4 the accent.
  QTextCharFormat formats[5];
  // The banner styles use Consolas at the log font's size, so the banner's columns line up
  // whatever the log font is.
  const QFont banner = MakeFont(u"Consolas", options_.Fonts.LogFont.Size());
  formats[1].setForeground(kBannerNavy);
  formats[2].setForeground(kBannerBlue);
  formats[3].setForeground(ThemeColor(kLightBlueSlot));
  for (int style = 1; style <= 3; ++style) formats[style].setFont(banner);
  formats[4].setForeground(ToQColor(options_.UIColors.LogAccentTxt.Color()));
  // A block break goes before every line but the first, so the text neither starts nor ends with
  // an empty line.
  bool first = true;
  const auto add = [&](const QString& text, const QTextCharFormat& format) {
    if (!first) cursor.insertBlock();
    first = false;
    cursor.insertText(text, format);
  };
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

StartScreen::StartScreen(DocumentLog& startLog, const AppOptions& options, QWidget* parent)
    : QWidget(parent), pane_(new StartPane(this)), logPane_(new StartLogPane(startLog, options, this)) {
  setObjectName("startScreen");
}

void StartScreen::resizeEvent(QResizeEvent*) {
  // Example: at 1000 pixels wide the log gets 350 on the right and the pane 650 on the left; the
  // integer division rounds the log's share down.
  const int logWidth = width() * kLogWidthPercent / 100;
  pane_->setGeometry(0, 0, width() - logWidth, height());
  logPane_->setGeometry(width() - logWidth, 0, logWidth, height());
}

}  // namespace kv::ui
