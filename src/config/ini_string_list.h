// Named lists of texts in the ini text: the stored form of the recent files,
// the go-to, name and find histories.
//
// A list called name in a section is the keys "name.0", "name.1", ... in
// that order; the first missing index ends it. Writing a list sets its keys
// in order (an existing key in its line, a new one after the section's last
// line) and removes every "name.N" key of the section beyond the new end,
// including keys behind a gap. The owner of a list (a history of a higher layer)
// decides its section, its name, what one text means and how many it keeps;
// here a list is only texts in order.
//
// A text may hold any UTF-16 unit. What one ini value cannot hold is escaped
// with a backslash: "\\" a backslash, "\n", "\r", "\t", "\xHH" for the other
// control characters, ';' (it would start a comment) and a space at either
// end (values are trimmed), "\uHHHH" for an unpaired surrogate (so that the
// file stays valid UTF-8). Everything else is written as UTF-8 as it is, so a
// plain text reads plainly in the file. Unescaping takes a backslash that
// starts no escape as itself.
//
// No lock: the ini text belongs to the thread that owns the options object.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "config/ini_file.h"
#include "foundation/strings.h"

namespace kv {

// The texts of the list name in section, in order; none when the list is
// missing or the ini text is not loaded.
std::vector<StringW> ReadIniList(BInifile& ini, std::u16string_view section,
                                 std::u16string_view name);

// Stores texts as the list name in section. False, with the ini text as far
// as it got, when the text is not loaded or name cannot be part of a key
// (empty, or holding '=', ';', '[' or a line break).
bool WriteIniList(BInifile& ini, std::u16string_view section, std::u16string_view name,
                  const std::vector<StringW>& texts);

// One text as one ini value, and back.
std::string EscapeIniText(std::u16string_view text);
StringW UnescapeIniText(std::string_view value);

}  // namespace kv
