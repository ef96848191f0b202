// The listing's dialog commands: each opens its dialog modally over parent
// and, on OK, hands the user's answer to the core's operation (which takes
// the document's locks and reports to the saved state). They return true
// when the user pressed OK; the caller repaints. Interface thread.
#pragma once

#include "document/diza_pos.h"
#include "foundation/types.h"

class QWidget;

namespace kv {
class FileDocument;
}

namespace kv::ui {

// Go to (command 311): the listing goes to the chosen address.
bool RunGoToDialog(QWidget* parent, FileDocument& document);
// Name (command 351) of address; line is the cursor's line (a name line
// edits its own name).
bool RunNameDialog(QWidget* parent, FileDocument& document, Address address, const DIZA_POS& line);
// Line comment (371) or on-line comment (372) of address.
bool RunCommentDialog(QWidget* parent, FileDocument& document, bool online, Address address);
// The bookmark at address, from the bookmarks tab: note and colour.
bool RunBookmarkDialog(QWidget* parent, FileDocument& document, Address address);

}  // namespace kv::ui
