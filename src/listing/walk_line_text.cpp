// WalkLineText: kind names, the texts of each line group, the tab form.
#include "listing/walk_line_text.h"

#include <memory>

#include "document/file_document.h"
#include "foundation/utf8.h"
#include "listing/diza.h"
#include "listing/diza_line.h"
#include "listing/diza_line_set.h"

namespace kv {

// Dump-group words are split by the bytes-per-line bit into "bytes" and "dump". A word whose group
// has no case gives "", which callers test for.
const char* DizaLineKindName(std::uint32_t word) {
  switch (DizaLineGroup(word)) {
    case kDizaComment: return "comment";
    case kDizaName: return "name";
    case kDizaOnline: return "online";
    case kDizaString: return "string";
    case kDizaDump: return (word & kDizaBytesPerLine) != 0 ? "bytes" : "dump";
    case kDizaCode: return "code";
    case kDizaData: return "data";
    default: return "";
  }
}

bool MakeWalkLineText(FileDocument& document, const DIZA_POS& position, WalkLineText* out) {
  *out = WalkLineText{};
  if (position.IsEmpty() || position.address < 0) return false;
  const std::uint32_t group = DizaLineGroup(position.line);
  const std::int32_t index = static_cast<std::int32_t>(DizaLineIndex(position.line));
  const Address address = position.address;
  switch (group) {
    case kDizaComment:
      out->text = document.LineComments().GetLine(address, index);
      break;
    case kDizaName:
      out->text = document.Names().NameAt(address, index);
      break;
    case kDizaOnline:
      out->text = document.OnlineComments().GetLine(address, index);
      break;
    default: {
      // Any group other than comment, name, online or a body group names no line.
      if (!IsDizaBodyGroup(group)) return false;
      const DizaTable* table = DizaTable::Of(document);
      const std::int32_t i = table != nullptr ? table->IndexOfRegion(address) : -1;
      if (i < 0 || IsDizaEnd(table->At(i).attributes)) return false;
      // The region ends at the next record's address, or at kNoAddress for the last record; this
      // bounds the body line that is built.
      const Address regionEnd = i + 1 < table->Count() ? table->At(i + 1).address : kNoAddress;
      std::unique_ptr<BDizaBodyLine> line = MakeDizaBodyLine(&document, table->At(i), regionEnd);
      if (line == nullptr) return false;
      // The address must be set before MakeText builds the text. The bytes and text are copied out
      // because the line is destroyed when this block ends.
      line->SetAddress(address);
      line->MakeText();
      const std::int32_t length = line->LineLength();
      const std::uint8_t* bytes = line->Bytes();
      out->bytes.assign(bytes, bytes + length);
      out->text = line->Text();
      if (const char16_t* online = document.OnlineComments().TextAt(address)) {
        // Only the first line of the on-line comment is kept, as the listing shows it beside the
        // body text.
        out->online = BComment::LineOf(online, 0);
      }
      // The kind comes from the region's current attributes, not from the position's word.
      out->kind = DizaLineKindName(table->At(i).attributes);
      break;
    }
  }
  out->address = address;
  out->addressText.assign(document.TextOf(address).Text());
  // Comment, name and online lines leave kind empty, so their name comes from the position's own
  // word.
  if (*out->kind == '\0') out->kind = DizaLineKindName(position.line);
  return true;
}

namespace {

// WriteWalkLine's output as one string.
class StringOut {
 public:
  // Holds a reference only: the string passed in must outlive this object.
  explicit StringOut(std::string& text) : text_(text) {}
  void Append(std::string_view part) { text_ += part; }
  void AppendUtf16(std::u16string_view part) { text_ += Utf16ToUtf8(part); }
  // Each byte becomes two upper-case digits, high nibble first; 0x3C gives "3C".
  void AppendHex(const std::uint8_t* bytes, std::size_t count) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (std::size_t i = 0; i < count; ++i) {
      text_ += kHex[bytes[i] >> 4];
      text_ += kHex[bytes[i] & 15];
    }
  }

 private:
  std::string& text_;
};

}  // namespace

// For example, address text "1000", kind "code", bytes 90 C3 and text "nop" give
// "1000\tcode\t90C3\tnop" with no line end.
std::string FormatWalkLine(const WalkLineText& line) {
  std::string text;
  StringOut out(text);
  WriteWalkLine(out, line.addressText, line.kind, line.bytes.data(), line.bytes.size(), line.text, line.online);
  return text;
}

}  // namespace kv
