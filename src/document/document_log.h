// DocumentLog: the log of one document.
//
// Lines are kept here, in the core, so that the log pane, the command-line
// front end and the tests read the same lines; a listener (the log pane) is
// told of each change. A line has a style: 0 plain, 1 error. LogError writes
// an error line and raises the error count in one step under the log lock,
// so the count always equals the error lines written since the document was
// made (plus CountError calls of the parse run). BeginLine makes the next line
// complete the last one instead of starting a new line (the find report writes
// "Find%d for '%s' is " and later "finished in %s.").
//
// The log lock is the last lock in the document's lock order: it is held only
// around one line, and the listener runs under it, so a listener must not take
// any other document lock.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <vector>

#include "foundation/strings.h"
#include "platform/lock.h"

namespace kv {

struct LogLine {
  StringW text;
  std::uint8_t style = 0;  // 1: error line
};

inline constexpr std::uint8_t kLogStyleError = 1;

class LogListener {
 public:
  virtual ~LogListener() = default;
  // Line index was added (completed false) or completed by BeginLine's
  // continuation (completed true).
  virtual void OnLogLine(std::int32_t index, const LogLine& line, bool completed) = 0;
  // The caller asks for text to be shown in the status bar.
  virtual void OnStatusText(const StringW& text) = 0;
};

class DocumentLog {
 public:
  DocumentLog() = default;
  DocumentLog(const DocumentLog&) = delete;
  DocumentLog& operator=(const DocumentLog&) = delete;

  void SetListener(LogListener* listener);

  // printf-style lines (%s takes const char16_t*).
  void Log(const char16_t* format, ...);
  // As Log, and the line is shown in the status bar.
  void LogShown(const char16_t* format, ...);
  // An error line: style 1 and the error count rises by one.
  void LogError(const char16_t* format, ...);
  void LogErrorShown(const char16_t* format, ...);
  void LogV(std::uint8_t style, bool show, const char16_t* format, va_list args);

  // The next line completes the last line instead of starting a new one.
  void BeginLine();
  // Raises the error count without writing a line.
  void CountError();
  // Shows the last line in the status bar.
  void ShowLastLine();

  std::int32_t ErrorCount() const;
  std::int32_t LineCount() const;
  // Copy of line i; an empty line for an index out of range.
  LogLine LineAt(std::int32_t i) const;
  std::vector<LogLine> Lines() const;

  ReentrantLock& Lock() const { return lock_; }

 private:
  mutable ReentrantLock lock_;
  StringW building_;
  std::vector<LogLine> lines_;
  bool continueLine_ = false;
  std::int32_t errorCount_ = 0;
  LogListener* listener_ = nullptr;
};

}  // namespace kv
