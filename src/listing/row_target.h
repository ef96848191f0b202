// What a click on the text of a listing row points at.
//
// A word is a run of the characters that names and numbers are made of
// (letters, digits and "_@$?.`"). A click on a word of a body row follows
// it when it names a place of the document: a name of the name store, or a
// hexadecimal address that lies in a segment. Mnemonics and registers are
// never followed, even when a name of the same text exists. The caller holds
// the document's markup lock.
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

}  // namespace kv
