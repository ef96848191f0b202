#include "document/document_log.h"

namespace kv {

void DocumentLog::SetListener(LogListener* listener) {
  LockGuard guard(lock_);
  listener_ = listener;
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
  if (building_.FormatV(format, args) < 0) building_.assign(format ? format : u"");
  if (style == kLogStyleError) ++errorCount_;

  const bool completes = continueLine_ && !lines_.empty();
  continueLine_ = false;
  std::int32_t index;
  if (completes) {
    index = static_cast<std::int32_t>(lines_.size()) - 1;
    lines_.back().text += building_;
  } else {
    index = static_cast<std::int32_t>(lines_.size());
    lines_.push_back(LogLine{building_, style});
  }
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

LogLine DocumentLog::LineAt(std::int32_t i) const {
  LockGuard guard(lock_);
  if (i < 0 || i >= static_cast<std::int32_t>(lines_.size())) return {};
  return lines_[i];
}

std::vector<LogLine> DocumentLog::Lines() const {
  LockGuard guard(lock_);
  return lines_;
}

}  // namespace kv
