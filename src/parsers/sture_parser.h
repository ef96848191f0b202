// StureParser: parses a structure definitions text into a StureDefinitions
// set (emptied by the caller) and writes its error report.
//
// Statements: line ends and ";" between them are skipped; "typedef" starts
// one; anything else is an error followed by a skip. After "typedef" comes
// "struct" (else an error and a skip), an optional tag, then ";" (a forward
// declaration; without a tag an error) or "{" (a structure). Inside the
// braces line ends and ";" are skipped and every other token starts a field
// line; a field line that fails is an error and a skip, and the structure
// goes on. After "}": an empty structure is an error and a skip that ends the
// statement; an optional alias names the structure (a name already stored is
// an error); a structure without a name is an error; with no error since the
// statement began and a ";" next, the structure is stored, and a missing ";"
// is an error. A structure with any error is discarded.
//
// Skip: the input up to and including the next ";" or line end (the token of
// the error itself counts, so an error found at a line end skips nothing
// more).
//
// Abort: the end of the text inside braces, or a token after "typedef"
// "struct" [tag] that is neither ";" nor "{" (such as a line end before a
// "{" on the next line), or running out of memory: an entry at the current
// token, then a "(aborted)" entry for its line, and the parse ends. The
// structures stored before stay.
//
// An error's entry points at the token where it was found; an error found
// right after a token was put back (a missing name) has no caret line.
#pragma once

#include <cstdint>
#include <string_view>

#include "parsers/sture_report.h"
#include "parsers/sture_tokenizer.h"

namespace kv {

class StureDefinitions;
struct Struct;

class StureParser {
 public:
  StureParser(StureDefinitions& set, std::u16string_view text, StringW& report);

  // Parses the whole text; returns the error count.
  std::int32_t Run();

 private:
  enum class Flow { kGo, kAbort };

  Flow Statement();
  Flow Body(std::u16string_view tag, std::int32_t remembered);
  // Reads one field line into structure; false at the token of an error.
  bool FieldLine(Struct& structure);
  bool Dimensions(const Struct& structure, std::int64_t& count);
  void Error();
  void Abort();
  void Skip();

  bool IsKeyword(const StureToken& token) const;
  bool IsName(const StureToken& token) const;
  std::uint32_t KeywordType(const StureToken& token) const;

  StureDefinitions& set_;
  StureTokenizer tokens_;
  StureReport report_;
  std::int32_t errors_ = 0;
};

}  // namespace kv
