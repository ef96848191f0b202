// WalkLineText: the plain text form of one walked listing line.
//
// The command-line listing and the line find need a listing line as text
// without the zones of the listing window: its address, its kind, its bytes
// and its text. Kinds by line group: "comment" (a line comment line), "name",
// "online" (an on-line comment line under the body), and for body lines the
// region kind: "code", "data", "dump", "bytes" (byte lines), "string". A body
// line also carries the first line of its address's on-line comment, which
// the listing shows to the right of the body text.
//
// A body line's text and bytes come from the line kind of the region that
// holds the address now (the position's word only tells which line of the
// address it is). MakeWalkLineText reads the markup: the caller holds the
// document's markup lock, as any walker does.
//
// WriteWalkLine is the one assembly of the tab form: FormatWalkLine writes a
// line object through it, the command-line listing writes the rows of its
// pages (page_rows.h) through it straight into its output buffer.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "document/diza_pos.h"
#include "foundation/strings.h"
#include "foundation/types.h"

namespace kv {

class FileDocument;

struct WalkLineText {
  Address address = kNoAddress;
  StringW addressText;
  const char* kind = "";
  std::vector<std::uint8_t> bytes;  // body lines only
  StringW text;
  StringW online;  // body lines: the first line of the on-line comment
};

// The kind name of a line word ("" for a word that names no line).
const char* DizaLineKindName(std::uint32_t word);

// The text form of the line at position; false (and out cleared) for the
// empty position or a position that names no line.
bool MakeWalkLineText(FileDocument& document, const DIZA_POS& position, WalkLineText* out);

// One line of UTF-8 text: address, kind, bytes (two upper-case hexadecimal
// digits each) and text separated by tabs, then a tab and "; " with the
// on-line comment when the body line has one. No line end.
std::string FormatWalkLine(const WalkLineText& line);

// The tab form of one line written through out, which has
// Append(std::string_view), AppendUtf16(std::u16string_view) and
// AppendHex(const std::uint8_t*, std::size_t) (two upper-case digits a byte).
template <class Out>
void WriteWalkLine(Out& out, std::u16string_view address, std::string_view kind, const std::uint8_t* bytes,
                   std::size_t count, std::u16string_view text, std::u16string_view online) {
  out.AppendUtf16(address);
  out.Append("\t");
  out.Append(kind);
  out.Append("\t");
  out.AppendHex(bytes, count);
  out.Append("\t");
  out.AppendUtf16(text);
  if (!online.empty()) {
    out.Append("\t; ");
    out.AppendUtf16(online);
  }
}

}  // namespace kv
