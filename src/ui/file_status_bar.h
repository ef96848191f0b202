// FileStatusBar: the status bar of a file window.
//
// Field 0 shows messages, field 1 the four lamps of the document's work, 2
// the data order, 3 the string code page, 4 the selection and 5 the cursor
// address (the rules live in the core's StatusBarState). It follows the
// document's messages that its file window passes on; the selection and the
// cursor come from the window, which reads them from its listing. Interface
// thread.
#pragma once

#include <optional>

#include "document/message_sink.h"
#include "session/status_bar_state.h"
#include "ui/b_status_bar.h"

namespace kv {
class FileDocument;
class Options;
}

namespace kv::ui {

class FileStatusBar final : public BStatusBar {
  Q_OBJECT

 public:
  explicit FileStatusBar(QWidget* parent = nullptr);

  void AttachDocument(FileDocument* document);
  FileDocument* Document() const { return document_; }
  // A document message; findSlot says which find a find message is about.
  void OnMessage(const Message& message, int findSlot);
  void ApplyOptions(const Options& options);
  void ShowCursorAddress(const QString& text);
  // The selection's lower end as address text and its length; none empties.
  void ShowSelection(std::optional<std::pair<QString, std::int64_t>> selection);

  const StatusLamps& Lamps() const { return lamps_; }
  // The tip of a field at an offset inside it (empty without one).
  QString TipAt(int field, int x) const;

  void ClearFields() override;

 protected:
  void PaintOver(QPainter& painter, const QRect& client) override;
  void LayoutFields(int width, int height) override;
  bool FieldTip(int field, int x, QString* tip, int* id) const override;

 private:
  FileDocument* document_ = nullptr;
  StatusLamps lamps_;
};

}  // namespace kv::ui
