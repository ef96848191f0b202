/*
 * Mirrors the document's log into the pane and keeps the copy in step with it. Three
 * running-number cursors (nextLine_, lastLine_, lastLength_) persist between calls, so each
 * LogChanged call copies only what is new: the grown tail of the last copied line, then every line
 * after it. Copying happens under the log's lock; storing and moving the view happen after the
 * lock is released. Attaching a document clears the pane, resets the cursors and copies all lines
 * the log still holds.
 */
#include "ui/log/file_log_pane.h"

#include <string>
#include <utility>
#include <vector>

#include "config/options.h"
#include "document/document_log.h"
#include "document/file_document.h"
#include "document/messages.h"
#include "platform/lock.h"
#include "ui/listing/zone_paint.h"
#include "ui/qt_text.h"

namespace kv::ui {
namespace {

QColor Option(const PColor& color) { return ColorOf(color.Color()); }

std::int64_t CapacityOf(const Options& options) {
  return DocumentLog::CapacityForShift(options.General.LogSizeShift.Value());
}

}  // namespace

// The pane starts at the default log capacity; ApplyOptions then sets the capacity from the
// options.
FileLogPane::FileLogPane(QWidget* parent) : BLogPane(DocumentLog::CapacityForShift(DocumentLog::kDefaultSizeShift), parent) {
  setObjectName("log");
  const Options defaults;
  ApplyOptions(defaults);
}

void FileLogPane::ApplyOptions(const Options& options) {
  const PFont& font = options.Fonts.LogFont;
  const QFont log = FixedFont(ToQString(font.Face()), font.Size(), font.Italic(), font.Bold());
  // Style 0 and the error style use the same font and differ only in colour.
  SetStyle(0, log, Option(options.UIColors.LogTxt));
  SetStyle(kLogStyleError, log, Option(options.UIColors.LogAccentTxt));
  SetColors(Option(options.UIColors.LogBk), Option(options.UIColors.LogSelectLinesBk));
  SetCapacity(CapacityOf(options));
}

void FileLogPane::AttachDocument(FileDocument* document) {
  if (document == document_) return;
  document_ = document;
  // The cursors are reset, so the LogChanged call below copies every line the new document's log
  // still holds.
  ClearLog();
  nextLine_ = 0;
  lastLine_ = -1;
  lastLength_ = 0;
  if (document_ == nullptr) return;
  ApplyOptions(document_->GetOptions());
  LogChanged();
}

void FileLogPane::OnMessage(const Message& message) {
  switch (message.id) {
    case kMsgDocumentAttach:
      // A wParam of 1 means lParam carries the document; any other value detaches the pane.
      AttachDocument(message.wParam == 1 ? ParamPointer<FileDocument>(message.lParam) : nullptr);
      break;
    case kMsgOptions:
      if (message.wParam == 1 && message.lParam != 0) ApplyOptions(*ParamPointer<Options>(message.lParam));
      break;
    default:
      break;
  }
}

void FileLogPane::LogChanged() {
  if (document_ == nullptr) return;
  // Copied under the log lock, shown outside it: the lock is held only as
  // long as the copies take.
  std::vector<std::pair<std::u16string, bool>> added;
  {
    const DocumentLog& log = document_->GetLog();
    LockGuard guard(log.Lock());
    const std::int64_t dropped = log.DroppedLineCount();
    const std::int64_t end = dropped + log.LineCount();
    // The last copied line may have gained text since it was copied. For example, with lastLength_
    // 5 and the line now 8 characters long, the last 3 are stored as a continuation. If that line
    // has since been dropped, the step is skipped.
    if (lastLine_ >= dropped && lastLine_ < end) {
      const kv::LogLine line = log.LineAt(static_cast<std::int32_t>(lastLine_ - dropped));
      if (line.text.size() > lastLength_) {
        added.emplace_back(std::u16string(line.text.substr(lastLength_)), true);
        lastLength_ = line.text.size();
      }
    }
    for (std::int64_t running = std::max(nextLine_, dropped); running < end; ++running) {
      const kv::LogLine line = log.LineAt(static_cast<std::int32_t>(running - dropped));
      std::u16string text;
      // The style travels as a leading character of 1 to 6, which BLogPane reads and hides; style
      // 0 adds nothing.
      if (line.style != 0) text.push_back(static_cast<char16_t>(line.style));
      text.append(line.text);
      added.emplace_back(std::move(text), false);
      lastLine_ = running;
      lastLength_ = line.text.size();
    }
    nextLine_ = end;
  }
  if (added.empty()) return;
  // This is read before storing, because the stores move the end.
  const bool wasAtEnd = ShowsLast();
  for (const auto& [text, continued] : added) Store(text, continued);
  Appended(wasAtEnd);
}

}  // namespace kv::ui
