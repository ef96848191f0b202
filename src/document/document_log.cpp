/*
 * Builds each log line under the lock. LogV formats into building_, escapes controls and counts
 * errors. It then appends a new line or extends the last one, calling MakeRoom first to drop the
 * oldest lines. used_ tracks the cost of the kept lines plus one for the end mark, and the
 * listener runs under the lock after each drop and each kept line.
 */
#include "document/document_log.h"

#include <algorithm>

#include "foundation/control_escape.h"

namespace kv {

std::int64_t DocumentLog::CapacityForShift(std::int32_t shift) {
  // The default shift 7 gives 131072 characters, and shift 20 gives 1073741824.
  return std::int64_t{1024} << std::clamp(shift, 0, 20);
}

void DocumentLog::EscapeOutsideText(StringW& text) {
  if (!NeedsEscape(text)) return;
  // A leading style unit (1 to 6) is the start screen's mark, not text.
  const std::size_t keep = !text.empty() && text[0] >= 1 && text[0] <= 6 ? 1 : 0;
  // Checked again without the kept unit, because that unit alone may be what made NeedsEscape
  // true.
  if (!NeedsEscape(std::u16string_view(text).substr(keep))) return;
  text = StringW(text.substr(0, keep) + EscapeControls(std::u16string_view(text).substr(keep)));
}

std::int64_t DocumentLog::Cost(const LogLine& line) {
  // "abc" with style 1 costs 3 + 1 + 1 = 5.
  return static_cast<std::int64_t>(line.text.size()) + 1 + (line.style != 0 ? 1 : 0);
}

void DocumentLog::SetListener(LogListener* listener) {
  LockGuard guard(lock_);
  listener_ = listener;
}

void DocumentLog::SetCapacity(std::int64_t characters) {
  LockGuard guard(lock_);
  capacity_ = std::max<std::int64_t>(characters, 2);
  MakeRoom(0, 0);
}

std::int64_t DocumentLog::Capacity() const {
  LockGuard guard(lock_);
  return capacity_;
}

std::int64_t DocumentLog::Used() const {
  LockGuard guard(lock_);
  return used_;
}

bool DocumentLog::MakeRoom(std::int64_t extra, std::size_t keep) {
  std::int64_t least = 1 + extra;  // the end mark, the new text, the lines kept
  // least is what must still fit after every allowed drop. Example: capacity 10, used 9 (end mark
  // plus two lines of 4), extra 4. least is 5, which fits. The oldest line goes (used 5), and 5 +
  // 4 <= 10 ends the loop.
  for (std::size_t i = lines_.size() - std::min(keep, lines_.size()); i < lines_.size(); ++i) {
    least += Cost(lines_[i]);
  }
  if (least > capacity_) return false;
  std::int32_t count = 0;
  while (used_ + extra > capacity_) {
    used_ -= Cost(lines_.front());
    lines_.pop_front();
    ++count;
  }
  if (count > 0) {
    dropped_ += count;
    if (listener_ != nullptr) listener_->OnLogLinesDropped(count);
  }
  return true;
}

void DocumentLog::Log(const char16_t* format, ...) {
  va_list args;
  va_start(args, format);
  LogV(0, false, format, args);
  va_end(args);
}

void DocumentLog::LogShown(const char16_t* format, ...) {
  va_list args;
  va_start(args, format);
  LogV(0, true, format, args);
  va_end(args);
}

void DocumentLog::LogError(const char16_t* format, ...) {
  va_list args;
  va_start(args, format);
  LogV(kLogStyleError, false, format, args);
  va_end(args);
}

void DocumentLog::LogErrorShown(const char16_t* format, ...) {
  va_list args;
  va_start(args, format);
  LogV(kLogStyleError, true, format, args);
  va_end(args);
}

void DocumentLog::LogV(std::uint8_t style, bool show, const char16_t* format, va_list args) {
  LockGuard guard(lock_);
  // A failed format keeps the raw format text, or an empty line when the format is null.
  if (building_.FormatV(format, args) < 0) building_.assign(format ? format : u"");
  EscapeOutsideText(building_);
  // The error is counted before any refusal, so a line too large to keep still counts.
  if (style == kLogStyleError) ++errorCount_;

  const bool continues = continueLine_;
  continueLine_ = false;
  if (continues && lastRefused_) return;  // the line it completes was not kept
  // A continuation while no line is kept becomes a new line with its own style.
  const bool completes = continues && !lines_.empty();
  if (completes) {
    // Only the text is charged, since the completed line's terminator and style are already in
    // used_. keep 1 stops the line being completed from being dropped.
    const auto extra = static_cast<std::int64_t>(building_.size());
    lastRefused_ = !MakeRoom(extra, 1);
    if (lastRefused_) return;
    lines_.back().text += building_;
    used_ += extra;
  } else {
    LogLine line{building_, style};
    const std::int64_t cost = Cost(line);
    lastRefused_ = !MakeRoom(cost, 0);
    if (lastRefused_) return;
    lines_.push_back(std::move(line));
    used_ += cost;
  }
  const std::int32_t index = static_cast<std::int32_t>(lines_.size()) - 1;
  if (listener_ != nullptr) {
    listener_->OnLogLine(index, lines_[index], completes);
    if (show) listener_->OnStatusText(lines_[index].text);
  }
}

void DocumentLog::BeginLine() {
  LockGuard guard(lock_);
  continueLine_ = true;
}

void DocumentLog::CountError() {
  LockGuard guard(lock_);
  ++errorCount_;
}

void DocumentLog::ShowLastLine() {
  LockGuard guard(lock_);
  if (listener_ != nullptr && !lines_.empty()) listener_->OnStatusText(lines_.back().text);
}

std::int32_t DocumentLog::ErrorCount() const {
  LockGuard guard(lock_);
  return errorCount_;
}

std::int32_t DocumentLog::LineCount() const {
  LockGuard guard(lock_);
  return static_cast<std::int32_t>(lines_.size());
}

std::int64_t DocumentLog::DroppedLineCount() const {
  LockGuard guard(lock_);
  return dropped_;
}

LogLine DocumentLog::LineAt(std::int32_t i) const {
  LockGuard guard(lock_);
  if (i < 0 || i >= static_cast<std::int32_t>(lines_.size())) return {};
  return lines_[i];
}

std::vector<LogLine> DocumentLog::Lines() const {
  LockGuard guard(lock_);
  return {lines_.begin(), lines_.end()};
}

}  // namespace kv
