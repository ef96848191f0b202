// DocumentWindow: the file window as the core sees it.
//
// A document talks to the window that shows it through this interface: the
// message sink (Notify and the other messages reach the window and its panes
// through it), the log target (the log pane) and a few window actions that
// the document's steps call for. The Qt file window implements it; the
// command-line front end and the tests use HeadlessWindow.
//
// The window actions have empty default bodies: a window without a listing
// or a tab area has nothing to do for them. OnLogLine and OnStatusText are
// called from any thread, under the document's log lock; BookmarksChanged
// from any thread that changed the markup. Everything else is called on the
// interface thread. A window owns its document and destroys it; the document
// never calls the window from its destructor.
#pragma once

#include <cstdint>

#include "document/diza_pos.h"
#include "document/document_log.h"
#include "document/message_sink.h"
#include "foundation/strings.h"

namespace kv {

class FileDocument;

class DocumentWindow : public MessageSink, public LogListener {
 public:
  // The window shows document from now on (null: none); id is its identifier,
  // which the window takes as its control identifier.
  virtual void AttachDocument(FileDocument* document, std::uint32_t id) = 0;

  // Start: the panes forget what they showed.
  virtual void ResetPanes() {}
  // Start: the tab area is repainted (the title may have changed).
  virtual void RepaintTabs() {}
  // Close: the listing is hidden and the window shows no document.
  virtual void HideDocument() {}
  // Parse finished with at least one segment: the listing is shown and focused.
  virtual void ShowListing() {}
  // The parsing pop-up shows text ("%s (stage: %s)").
  virtual void SetParsingStage(const StringW& text) { (void)text; }
  virtual void CloseParsingPopup() {}
  // GoTo: the listing stands on position, scrolled so that it is visible, and
  // is repainted. Returns the listing's handle for kMsgCurrentLine.
  virtual std::intptr_t ShowPosition(const DIZA_POS& position) {
    (void)position;
    return 0;
  }
  virtual void Repaint() {}
  // Bookmarks were removed by a markup change.
  virtual void BookmarksChanged() {}
};

}  // namespace kv
