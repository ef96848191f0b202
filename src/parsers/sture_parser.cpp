// StureParser: recursive descent over the tokens, one function per rule.
#include "parsers/sture_parser.h"

#include <memory>
#include <new>
#include <string>

#include "parsers/sture_definitions.h"

namespace kv {

namespace {

using Kind = StureTokenKind;

bool Is(const StureToken& token, Kind kind) { return token.kind == kind; }

}  // namespace

StureParser::StureParser(StureDefinitions& set, std::u16string_view text, StringW& report)
    : set_(set), tokens_(text), report_(report) {}

std::int32_t StureParser::Run() {
  try {
    for (;;) {
      const StureToken& token = tokens_.Next();
      if (Is(token, Kind::kEnd)) break;
      // Blank lines and stray semicolons between statements are passed over.
      if (Is(token, Kind::kLineEnd) || Is(token, Kind::kSemicolon)) continue;
      if (tokens_.IsWord(token, u"typedef")) {
        if (Statement() == Flow::kAbort) break;
        continue;
      }
      // The error points at the unexpected token. Skip then consumes the input through the next
      // ';' or line end.
      Error();
      Skip();
    }
  } catch (const std::bad_alloc&) {
    try {
      Abort();
    } catch (const std::bad_alloc&) {
      // The count stays above zero, so the caller sees the parse as failed.
      ++errors_;  // the report could not take the entries; the count still shows the failure
    }
  }
  return errors_;
}

StureParser::Flow StureParser::Statement() {
  if (!tokens_.IsWord(tokens_.Next(), u"struct")) {
    Error();
    Skip();
    return Flow::kGo;
  }
  // Body compares against this count and discards the structure on any error since the statement
  // began, including a duplicate tag found just below.
  const std::int32_t remembered = errors_;
  std::u16string tag;
  const StureToken* token = &tokens_.Next();
  if (IsName(*token)) {
    tag = tokens_.TextOf(*token);
    // A duplicate tag is counted but parsing goes on, so the rest of the statement is still
    // consumed.
    if (set_.FindStruct(tag.c_str()) != nullptr) Error();
    token = &tokens_.Next();
  }
  if (Is(*token, Kind::kSemicolon)) {
    if (tag.empty()) {
      Error();
    } else {
      set_.AddForward(tag);
    }
    return Flow::kGo;
  }
  if (Is(*token, Kind::kOpenBrace)) return Body(tag, remembered);
  // For example, "typedef struct Name" with "{" on the next line meets a line end here and ends
  // the whole parse.
  Abort();
  return Flow::kAbort;
}

StureParser::Flow StureParser::Body(std::u16string_view tag, std::int32_t remembered) {
  // The tag is the provisional name; an alias may replace it.
  auto structure = std::make_unique<Struct>(set_, tag);
  for (;;) {
    const StureToken& token = tokens_.Next();
    if (Is(token, Kind::kEnd)) {
      Abort();
      return Flow::kAbort;
    }
    if (Is(token, Kind::kLineEnd) || Is(token, Kind::kSemicolon)) continue;
    if (Is(token, Kind::kCloseBrace)) break;
    // The token is put back so FieldLine reads the type itself.
    tokens_.PutBack();
    if (!FieldLine(*structure)) {
      Error();
      Skip();
    }
  }

  // Skip starts from the "}" token, which was not put back, so it consumes any alias through the
  // next ';' or line end.
  if (structure->fields.Count() == 0) {
    Error();
    Skip();
    return Flow::kGo;
  }
  const StureToken& alias = tokens_.Next();
  if (IsName(alias)) {
    const std::u16string name(tokens_.TextOf(alias));
    if (set_.FindStruct(name.c_str()) != nullptr) Error();
    structure->name = name;
  } else {
    tokens_.PutBack();
  }
  if (structure->name.empty()) Error();
  // Returning drops the unique_ptr, which deletes a structure that had errors.
  if (errors_ != remembered) return Flow::kGo;
  if (!Is(tokens_.Next(), Kind::kSemicolon)) {
    Error();
    return Flow::kGo;
  }
  set_.AddStruct(std::move(structure));
  return Flow::kGo;
}

bool StureParser::FieldLine(Struct& structure) {
  _SRecord field{};
  field.address = kNoAddress;
  std::u16string typeName;

  const StureToken& type = tokens_.Next();
  if (IsKeyword(type)) {
    field.type = KeywordType(type);
    // Two type keywords never form a type.
    if (IsKeyword(tokens_.Next())) return false;
    tokens_.PutBack();
  } else if (IsName(type)) {
    const std::u16string name(tokens_.TextOf(type));
    // A typedef takes precedence over a structure or forward name of the same spelling.
    if (const StureTypedef* known = set_.FindTypedef(name.c_str())) {
      field.type = known->type;
    } else if (set_.FindStruct(name.c_str()) != nullptr || set_.IsForwardName(name.c_str())) {
      field.type = kStureKindStruct;
      typeName = name;
    } else {
      return false;
    }
  } else {
    return false;
  }

  std::u16string name;
  const StureToken& nameToken = tokens_.Next();
  if (IsName(nameToken)) {
    name = tokens_.TextOf(nameToken);
  } else {
    tokens_.PutBack();
  }

  std::int64_t count = 1;
  if (!Dimensions(structure, count)) return false;

  if (!Is(tokens_.Next(), Kind::kSemicolon)) return false;
  // A comment behind the ";" on the same line is read with the next token.
  tokens_.Next();
  tokens_.PutBack();

  // This fits in 32 bits because Dimensions caps the count at kStureCountLimit, or sets it to
  // minus a field index.
  field.count = static_cast<std::int32_t>(count);
  field.name = set_.StoreText(name);
  field.typeName = set_.StoreText(typeName);
  field.comment = set_.StoreText(tokens_.PendingComment());
  structure.fields.Append(field);
  tokens_.ClearPendingComment();
  return true;
}

bool StureParser::Dimensions(const Struct& structure, std::int64_t& count) {
  bool countSource = false;
  for (int dimension = 0;; ++dimension) {
    if (!Is(tokens_.Next(), Kind::kOpenBracket)) {
      tokens_.PutBack();
      return true;
    }
    // A count source stands alone.
    if (countSource) return false;
    const StureToken& size = tokens_.Next();
    std::int64_t value = 0;
    if (Is(size, Kind::kNumber)) {
      value = size.value;
    } else if (IsName(size)) {
      const std::u16string name(tokens_.TextOf(size));
      int index = -1;
      for (int i = 0; i < structure.fields.Count(); ++i) {
        // Only the fields of this structure appended so far are searched, so a count source must
        // come earlier.
        if (name == structure.fields.At(i).name) {
          index = i;
          break;
        }
      }
      if (index >= 0) {
        // For example, "BYTE data[len];" where len is field 1 gives count -1. A count source at
        // field 0 gives count 0.
        if (dimension > 0 || !IsStureNumericKind(structure.fields.At(index).type)) return false;
        countSource = true;
        count = -index;
      } else if (const StureDefine* define = set_.FindDefine(name.c_str())) {
        value = define->value;
      } else {
        return false;
      }
    } else {
      return false;
    }
    if (!countSource) {
      // [65536][65536] multiplies to 4294967296, which exceeds the limit and fails. A dimension of
      // 0 is accepted and gives count 0.
      if (value < 0 || value > kStureCountLimit) return false;
      count *= value;
      if (count > kStureCountLimit) return false;
    }
    if (!Is(tokens_.Next(), Kind::kCloseBracket)) return false;
  }
}

void StureParser::Error() {
  ++errors_;
  const StureToken& token = tokens_.Current();
  // After a PutBack the current token has already been handed on and is not the offending one, so
  // the entry gets no caret line.
  const std::size_t length = tokens_.IsPutBack() ? 0 : token.length;
  report_.AddError(token.line, tokens_.LineText(token), token.Column(), length);
}

void StureParser::Abort() {
  Error();
  report_.AddAborted(tokens_.Current().line);
}

void StureParser::Skip() {
  // When the error token is itself a ';' or line end, nothing more is skipped.
  if (!tokens_.IsPutBack()) {
    const StureToken& current = tokens_.Current();
    if (Is(current, Kind::kSemicolon) || Is(current, Kind::kLineEnd)) return;
    if (Is(current, Kind::kEnd)) {
      tokens_.PutBack();
      return;
    }
  }
  for (;;) {
    const StureToken& token = tokens_.Next();
    if (Is(token, Kind::kSemicolon) || Is(token, Kind::kLineEnd)) return;
    if (Is(token, Kind::kEnd)) {
      // The end is put back so the caller's loop also sees it and stops.
      tokens_.PutBack();
      return;
    }
  }
}

bool StureParser::IsKeyword(const StureToken& token) const { return KeywordType(token) != 0; }

// "typedef" and "struct" are not type keywords, so they count as names here.
bool StureParser::IsName(const StureToken& token) const {
  return token.kind == Kind::kWord && !IsKeyword(token);
}

std::uint32_t StureParser::KeywordType(const StureToken& token) const {
  for (const StureKeyword& keyword : kStureKeywords) {
    if (tokens_.IsWord(token, keyword.spelling)) return keyword.type;
  }
  // 0 means "not a keyword". Every keyword type in the table is nonzero.
  return 0;
}

}  // namespace kv
