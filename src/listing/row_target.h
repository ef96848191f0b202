// What a click on the text of a listing row points at.
//
// A word is a run of the characters that names and numbers are made of
// (letters, digits and "_@$?.`"). A click on a word of a body row follows
// it when it names a place of the document: a name of the name store, or a
// hexadecimal address that lies in a segment. Mnemonics and registers are
// never followed, even when a name of the same text exists. A click on a
// byte cell of a data line picks that byte instead, so such a word is not
// followed, and neither is any word of a row that is not a body row: the
// listing colours a word under the mouse exactly when FollowedWordAt says a
// click would follow it. The caller holds the document's markup lock.
#pragma once

#include <cstdint>
#include <string_view>
#include <utility>

#include "foundation/types.h"

namespace kv {

class FileDocument;
struct PageRow;

// The word's [begin, end) around column of text; begin == end when the
// column stands on no word.
std::pair<std::int32_t, std::int32_t> WordSpanAt(std::u16string_view text, std::int32_t column);
std::u16string_view WordAt(std::u16string_view text, std::int32_t column);

// The address the word under column of row's text names, or kNoAddress.
Address TargetAtTextColumn(const FileDocument& document, const PageRow& row, std::int32_t column);

// The word a click on column of row's text follows: its columns [begin, end)
// and its target; target kNoAddress (and an empty span) when a click there
// follows nothing.
struct FollowedWord {
  std::int32_t begin = 0;
  std::int32_t end = 0;
  Address target = kNoAddress;
  bool Followed() const { return target != kNoAddress; }
};
FollowedWord FollowedWordAt(const FileDocument& document, const PageRow& row, std::int32_t column);

}  // namespace kv
