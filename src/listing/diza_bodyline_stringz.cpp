// String lines: code pages and the quoted-run form.
#include "listing/diza_bodyline_stringz.h"

#include <algorithm>

#include "document/file_document.h"
#include "foundation/utf8.h"
#include "listing/diza.h"
#include "platform/codepage.h"

namespace kv {

namespace {

// These are the record's own code-page values; 0 in the record means "use the document's option".
constexpr int kCodepageAnsi = 1;
constexpr int kCodepageOem = 2;
constexpr int kCodepageUtf8 = 3;

}  // namespace

// The string is the region's first line. Should the region run on past it
// (its record changed from outside), the rest is divided into lines of the
// string's length, so that every address still has a line that holds it.
Address BDizaBodylineStringz::LineStartOf(Address address) { return FixedLineStartOf(address, UncutLength()); }

// A record length of 0 still gives a one-byte line.
std::int64_t DizaBodylineAsciiz::UncutLength() { return std::max<std::int64_t>(attributes_ & kDizaStringLength, 1); }

// The document's option index is shifted by one to match: 0 means ANSI, 1 OEM, 2 UTF-8. Any value
// outside 1..3 falls back to ANSI.
int DizaBodylineAsciiz::Codepage() const {
  const int own = static_cast<int>((attributes_ & kDizaCodepageMask) >> kDizaCodepageShift);
  if (own >= kCodepageAnsi && own <= kCodepageUtf8) return own;
  const int option = document_ != nullptr ? document_->GetOptions().File.StringCodepage.Index() + 1 : kCodepageAnsi;
  return option >= kCodepageAnsi && option <= kCodepageUtf8 ? option : kCodepageAnsi;
}

void DizaBodylineAsciiz::MakeText() {
  text_.clear();
  const std::int32_t length = LineLength();
  const std::uint8_t* bytes = Bytes();
  std::u16string units(static_cast<std::size_t>(length), u'\0');
  const int page = Codepage();
  // UTF-8 never yields more UTF-16 units than it has bytes, so length units is room enough; the
  // decoder's count trims the rest.
  if (page == kCodepageUtf8) {
    const int count = Utf8Decode(reinterpret_cast<const char*>(bytes), units.data(), length);
    units.resize(static_cast<std::size_t>(count));
    AppendQuotedRuns(units, u'"', u"", text_);
    return;
  }
  for (std::int32_t i = 0; i < length; ++i) {
    // OEM bytes are first mapped to the ANSI byte of the same character, so both pages share the
    // ANSI conversion below.
    const std::uint8_t byte = page == kCodepageOem ? kOemToAnsi[bytes[i]] : bytes[i];
    units[static_cast<std::size_t>(i)] = CodePageToUnit(CodePage::kAnsi, byte);
  }
  AppendQuotedRuns(units, u'\'', u"", text_);
}

// Each unit takes two bytes, so the record's length counts units, not bytes.
std::int64_t DizaBodylineUnicode::UncutLength() {
  return 2 * std::max<std::int64_t>(attributes_ & kDizaStringLength, 1);
}

void DizaBodylineUnicode::MakeText() {
  text_.clear();
  const std::int32_t length = LineLength();
  const std::uint8_t* bytes = Bytes();
  // Units are read little-endian. A line cut to an odd byte count drops its last byte.
  std::u16string units(static_cast<std::size_t>(length / 2), u'\0');
  for (std::size_t i = 0; i < units.size(); ++i) {
    units[i] = static_cast<char16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
  }
  AppendQuotedRuns(units, u'"', u"L", text_);
}

// This function appends to out and never clears it. For H, i, 13, 10, 0: 'H' opens a quote, 'i'
// follows, 13 closes the quote and adds ",13", then 10 adds ",10" and 0 adds ",0". Empty units
// append nothing.
void AppendQuotedRuns(std::u16string_view units, char16_t quote, std::u16string_view prefix, StringW& out) {
  bool open = false;
  bool any = false;
  for (const char16_t unit : units) {
    const char16_t* number = unit == 0 ? u"0" : unit == 10 ? u"10" : unit == 13 ? u"13" : nullptr;
    if (number != nullptr) {
      if (open) out.push_back(quote);
      open = false;
      if (any) out.push_back(u',');
      out.append(number);
    } else {
      if (!open) {
        if (any) out.push_back(u',');
        out.append(prefix);
        out.push_back(quote);
        open = true;
      }
      out.push_back(unit);
    }
    any = true;
  }
  if (open) out.push_back(quote);
}

}  // namespace kv
