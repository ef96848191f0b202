// StartScreen: what the main window shows while no file tab is active.
//
// StartPane is an empty grey area (the grey theme's start colour) that asks
// for the Open command on a double click and takes dropped files: only the
// first dropped local file is used. StartLogPane shows the session's start
// log (the front end's banner, then the parsers' lines), which it listens to;
// a line whose first character is 1 to 6 takes that style (1 navy, 2 blue, 3
// the theme's light blue, 4 the log's accent colour) without showing the
// character; error lines take the accent colour. Colours and font come from
// the options ("LogBk", "LogTxt", "LogAccentTxt", "LogFont"). A double click on a line that
// holds a web address (from "http" to the end of the line) opens it in the
// user's browser. The start log's lines arrive on any thread under the log's
// lock; the pane only posts an event and reads the lines again on the
// interface thread. It docks on the right with 35 percent of the width.
// Interface thread, except the listener.
#pragma once

#include <QUrl>
#include <QWidget>
#include <atomic>

#include "config/options.h"
#include "document/document_log.h"

class QPlainTextEdit;

namespace kv::ui {

class StartPane final : public QWidget {
  Q_OBJECT

 public:
  explicit StartPane(QWidget* parent = nullptr);

 signals:
  void openRequested();
  void fileDropped(const QString& path);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
};

class StartLogPane final : public QWidget, public LogListener {
  Q_OBJECT

 public:
  StartLogPane(DocumentLog& log, const AppOptions& options, QWidget* parent = nullptr);
  ~StartLogPane() override;

  QString Text() const;
  // The options message with the application's options: colours and font
  // again from the options, and the lines drawn anew.
  void ApplyOptions();
  // The web address a double click on the line would open; empty when the
  // line holds none (only http and https addresses are opened).
  static QUrl AddressOfLine(const QString& line);

  void OnLogLine(std::int32_t index, const LogLine& line, bool completed) override;
  void OnLogLinesDropped(std::int32_t count) override;
  void OnStatusText(const StringW&) override {}

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void PostChanged();
  void Refresh();

  DocumentLog& log_;
  const AppOptions& options_;
  QPlainTextEdit* text_;
  std::atomic<bool> changePosted_{false};
};

class StartScreen final : public QWidget {
  Q_OBJECT

 public:
  StartScreen(DocumentLog& startLog, const AppOptions& options, QWidget* parent = nullptr);

  StartPane* Pane() const { return pane_; }
  StartLogPane* LogPane() const { return logPane_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  StartPane* pane_;
  StartLogPane* logPane_;
};

}  // namespace kv::ui
