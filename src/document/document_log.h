// DocumentLog: the log of one document.
//
// Lines are kept here, in the core, so that the log pane, the command-line
// front end and the tests read the same lines; a listener (the log pane) is
// told of each change. A line has a style: 0 plain, 1 error. LogError writes
// an error line and raises the error count in one step under the log lock,
// so the count always equals the error lines written since the document was
// made (plus CountError calls of the parse run), whether or not the lines are
// still kept. BeginLine makes the next line complete the last one instead of
// starting a new line (the find report writes "Find%d for '%s' is " and later
// "finished in %s.").
//
// Capacity. The log keeps at most Capacity() characters, counted as the log
// pane stores them: each line costs its text, one terminator and, for a line
// of a style other than 0, one style character; one character of the capacity
// is reserved as the end mark. A document sets 2^LogSizeShift x 1024 from its
// options (CapacityForShift); the default is that of the default option. When
// a line (or the text that completes the last line) does not fit, the oldest
// lines are dropped until it does; the line being completed is never dropped.
// A line that cannot fit even into an empty log is not kept (its error still
// counts), and a continuation of such a line is not kept either, so no text
// ever completes the wrong line.
//
// Indexes are positions among the kept lines: 0 is the oldest kept line, and
// an index handed to the listener is the line's position after the drop that
// its arrival caused (LineAt(index) reads it). DroppedLineCount() is the number
// of lines dropped since the document was made, so DroppedLineCount() + index
// is a line's running number, which never changes; the listener is told of
// each drop (OnLogLinesDropped) before the line that caused it.
//
// Text. Every line is stored with its control characters escaped
// (EscapeControls): lines carry names and parser text from files, and the log
// pane, the command-line front end and the status bar show them as they are
// stored.
//
// The log lock is the last lock in the document's lock order: it is held only
// around one line, and the listener runs under it, so a listener must not take
// any other document lock.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <deque>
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
  // The count oldest lines were dropped to make room: the indexes of the
  // lines that stay are count lower from now on.
  virtual void OnLogLinesDropped(std::int32_t count) { (void)count; }
  // The caller asks for text to be shown in the status bar.
  virtual void OnStatusText(const StringW& text) = 0;
};

class DocumentLog {
 public:
  static constexpr std::int32_t kDefaultSizeShift = 7;
  // 2^shift x 1024 characters; shift is clamped to 0..20.
  static std::int64_t CapacityForShift(std::int32_t shift);

  DocumentLog() = default;
  DocumentLog(const DocumentLog&) = delete;
  DocumentLog& operator=(const DocumentLog&) = delete;

  void SetListener(LogListener* listener);

  // At least 2 characters (the end mark and one terminator). Lowering the
  // capacity drops the oldest lines at once.
  void SetCapacity(std::int64_t characters);
  std::int64_t Capacity() const;
  // Characters in use: the kept lines and the end mark; never above Capacity().
  std::int64_t Used() const;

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
  // Kept lines.
  std::int32_t LineCount() const;
  std::int64_t DroppedLineCount() const;
  // Copy of line i; an empty line for an index out of range.
  LogLine LineAt(std::int32_t i) const;
  std::vector<LogLine> Lines() const;

  ReentrantLock& Lock() const { return lock_; }

 private:
  static std::int64_t Cost(const LogLine& line);
  // Control characters and lone surrogates of a line (names, section titles
  // and parser text from files land in log lines) as escapes; a leading
  // style unit 1 to 6 of the start log stays.
  static void EscapeOutsideText(StringW& text);
  // Drops the oldest lines, never the last keep ones, until extra characters
  // more fit; false (nothing dropped) when they cannot.
  bool MakeRoom(std::int64_t extra, std::size_t keep);

  mutable ReentrantLock lock_;
  StringW building_;
  std::deque<LogLine> lines_;
  std::int64_t capacity_ = CapacityForShift(kDefaultSizeShift);
  std::int64_t used_ = 1;  // the end mark
  std::int64_t dropped_ = 0;
  bool continueLine_ = false;
  bool lastRefused_ = false;
  std::int32_t errorCount_ = 0;
  LogListener* listener_ = nullptr;
};

}  // namespace kv
