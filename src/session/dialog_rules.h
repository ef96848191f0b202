// The rules of the listing's small dialogs: go to, name and comment. The Qt
// dialogs only show what these functions decide and hand the user's text
// back, so the rules are the same wherever a front end asks them.
//
// Go to: a text that starts with a decimal digit is a hexadecimal address -
// the whole text, so "0O" or "12 34" is no address at all, unlike a number
// field that stops at the first stranger; backticks between the digits are
// allowed. Any other text is a name. The text is valid when it leads to an
// address in a segment; a number outside every segment gets the same second
// chance as the go-to command's TranslateAddress (the parser's translation,
// else an offset from the file's base), but without its log line, because
// the dialog validates on every key. The list under the edit shows the names
// that contain the text (exact compare, the by-text order of the store), at
// most a limit of entries: past a thousand names nobody reads the list, and a
// list that long would cost the typing more than the search does. An empty
// text shows the go-to history.
//
// Name: "%A" in the typed text stands for the address text. For addresses of
// more than 32 bits the backtick of the address text is left out of the
// proposed name and of "%A": a backtick is no name character, and the point
// of both is a name that can be stored. Pressing OK on the unchanged name of
// the address is allowed and changes nothing.
//
// Interface thread (the histories are the interface thread's). The
// operations that change the document take the markup lock first (the name
// lock inside it, as the lock order says) and run as one user change of the
// saved state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "document/diza_pos.h"
#include "foundation/strings.h"
#include "foundation/types.h"

namespace kv {

class BName;
class BStringList;
class FileDocument;

// --- go to -----------------------------------------------------------------

// The whole of text as a hexadecimal number when it starts with a decimal
// digit ("0x" allowed after the first "0", backticks anywhere among the
// digits); false for any other text and on overflow.
bool ReadGoToNumber(std::u16string_view text, std::int64_t& value);

// The address text names in document: kNoAddress for an empty text, a text
// that is neither a number nor a stored name, and an address in no segment.
// Takes the markup lock.
Address GoToTarget(FileDocument& document, std::u16string_view text);

inline constexpr std::size_t kGoToListLimit = 1000;

struct DialogList {
  std::vector<StringW> entries;
  bool cut = false;  // more would have matched than the limit let in
};

// The names of the store that contain text, in the by-text order, at most
// limit. One pass under the name lock.
DialogList NamesContaining(const BName& names, std::u16string_view text, std::size_t limit = kGoToListLimit);
// What the go-to list shows for text: the history for an empty text, the
// names containing it otherwise.
DialogList GoToList(FileDocument& document, std::u16string_view text, std::size_t limit = kGoToListLimit);

// Puts text in front of history (an equal entry moves there), the history cut
// at the document's current HistorySize.
void RememberText(const FileDocument& document, BStringList& history, const StringW& text);

// OK of the go-to dialog: the address of text, and the text remembered in the
// document's go-to history when it has one (kNoAddress: nothing remembered).
Address AcceptGoTo(FileDocument& document, std::u16string_view text);

// --- name --------------------------------------------------------------------

// Every "%A" of typed replaced by addressText.
StringW ExpandAddressMarks(std::u16string_view typed, std::u16string_view addressText);

struct NameDialog {
  Address address = kNoAddress;
  StringW title;        // "Name @ %s"
  StringW addressText;  // what "%A" stands for
  StringW oldName;      // the name the dialog edits, empty when none
  StringW proposed;     // the text the dialog opens with
};

// The dialog for address; line is the cursor's line: on a name line the
// dialog edits that line's name, elsewhere the newest name of the address.
NameDialog OpenNameDialog(FileDocument& document, Address address, const DIZA_POS& line);
// Whether OK is enabled for the typed text.
bool NameDialogAccepts(const BName& names, const NameDialog& dialog, std::u16string_view typed);
// OK: the expanded text goes into the name history and becomes the name of
// the address (an empty text removes the old name). False when the rules
// refuse it (nothing changes then).
bool AcceptNameDialog(FileDocument& document, const NameDialog& dialog, std::u16string_view typed);

// --- comment -----------------------------------------------------------------

// The title "Comment @ %s" for address.
StringW CommentTitle(const FileDocument& document, Address address);
// The comment of address as the edit shows it: carriage returns dropped (a
// parser may have stored Windows line ends; the edit breaks lines at line
// feeds alone).
StringW CommentForEdit(FileDocument& document, bool online, Address address);
// OK: text becomes the line (or on-line) comment of address; an empty text
// removes it.
void AcceptCommentDialog(FileDocument& document, bool online, Address address, std::u16string_view text);

// --- bookmark ----------------------------------------------------------------

inline constexpr std::size_t kBookmarkNoteLimit = 256;

struct BookmarkEntry {
  StringW note;
  std::int32_t kind = 0;  // 0 r, 1 g, 2 b, 3 y
};

// What the bookmark dialog opens with for address (an empty note and kind 0
// when there is no bookmark).
BookmarkEntry BookmarkForDialog(FileDocument& document, Address address);
// OK: note (at most kBookmarkNoteLimit units) and kind become the bookmark of
// address.
void AcceptBookmarkDialog(FileDocument& document, Address address, std::u16string_view note, std::int32_t kind);

}  // namespace kv
