// StureTokenizer: one pass over the text, no allocation.
#include "parsers/sture_tokenizer.h"

#include "foundation/parse_number.h"

namespace kv {

namespace {

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

bool IsHexDigit(char16_t c) { return IsDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); }

// Non-ASCII units that are spaces or format characters, never letters.
bool IsSpaceOrFormat(char16_t c) {
  // These units are not blanks either, so a token starting with one of them is kInvalid.
  return c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200F) || (c >= 0x2028 && c <= 0x202F) ||
         (c >= 0x205F && c <= 0x206F) || c == 0x3000 || c == 0xFEFF;
}

bool IsLetter(char16_t c) {
  if (c < 0x80) return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
  // Any other non-ASCII unit counts as a letter, so words may contain it.
  return !IsSpaceOrFormat(c);
}

// '#' may start a word but cannot continue one.
bool IsWordStart(char16_t c) { return IsLetter(c) || c == u'_' || c == u'$' || c == u'#'; }

bool IsWordPart(char16_t c) { return IsLetter(c) || IsDigit(c) || c == u'_' || c == u'$'; }

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

bool IsLineEndOrEnd(char16_t c) { return c == u'\n' || c == u'\0'; }

}  // namespace

void StureTokenizer::SkipBlanksAndComments() {
  for (;;) {
    while (IsBlank(At(pos_))) ++pos_;
    if (At(pos_) != u'/' || At(pos_ + 1) != u'/') return;
    std::size_t begin = pos_ + 2;
    std::size_t end = begin;
    while (!IsLineEndOrEnd(At(end))) ++end;
    // pos_ stops at the line end, so the '\n' still becomes a kLineEnd token. The trimmed text
    // replaces any earlier pending comment.
    pos_ = end;
    while (begin < end && IsBlank(text_[begin])) ++begin;
    while (end > begin && IsBlank(text_[end - 1])) --end;
    pendingComment_ = text_.substr(begin, end - begin);
  }
}

const StureToken& StureTokenizer::Next() {
  // A put-back token is returned again without rescanning.
  if (putBack_) {
    putBack_ = false;
    return current_;
  }
  SkipBlanksAndComments();
  StureToken token;
  token.start = pos_;
  token.lineStart = lineStart_;
  token.line = line_;
  // Single-character tokens keep this length; numbers and words overwrite it.
  token.length = 1;
  const char16_t c = At(pos_);
  switch (c) {
    case u'\0':
      token.kind = StureTokenKind::kEnd;
      token.length = 0;
      break;
    case u'\n':
      token.kind = StureTokenKind::kLineEnd;
      break;
    case u';':
      token.kind = StureTokenKind::kSemicolon;
      break;
    case u'{':
      token.kind = StureTokenKind::kOpenBrace;
      break;
    case u'}':
      token.kind = StureTokenKind::kCloseBrace;
      break;
    case u'[':
      token.kind = StureTokenKind::kOpenBracket;
      break;
    case u']':
      token.kind = StureTokenKind::kCloseBracket;
      break;
    default:
      if (IsDigit(c)) {
        ReadNumber(token);
      } else if (IsWordStart(c)) {
        ReadWord(token);
      } else {
        token.kind = StureTokenKind::kInvalid;
      }
      break;
  }
  pos_ = token.start + token.length;
  if (token.kind == StureTokenKind::kLineEnd) {
    // The line number advances after the token is built, so the '\n' token carries the line it
    // ends.
    ++line_;
    lineStart_ = pos_;
  }
  current_ = token;
  return current_;
}

void StureTokenizer::ReadNumber(StureToken& token) {
  std::size_t end = token.start + 1;
  bool valid = true;
  if (At(end) == u'x' || At(end) == u'X') {
    ++end;
    const std::size_t digits = end;
    while (IsHexDigit(At(end))) ++end;
    // "0x" needs a digit, and only a 0 may stand before the x.
    valid = end > digits && At(token.start) == u'0';
  } else {
    while (IsDigit(At(end))) ++end;
  }
  token.length = end - token.start;
  // A number whose text ParseNumber rejects also becomes kInvalid.
  if (valid) valid = ParseNumber(TextOf(token), 0, token.value);
  token.kind = valid ? StureTokenKind::kNumber : StureTokenKind::kInvalid;
}

void StureTokenizer::ReadWord(StureToken& token) {
  std::size_t end = token.start + 1;
  while (IsWordPart(At(end))) ++end;
  token.length = end - token.start;
  token.kind = StureTokenKind::kWord;
}

std::u16string_view StureTokenizer::LineText(const StureToken& token) const {
  std::size_t end = token.lineStart;
  while (!IsLineEndOrEnd(At(end))) ++end;
  // The line text excludes the line end. Only '\n' ends a line; a stray '\r' stays in the text.
  return text_.substr(token.lineStart, end - token.lineStart);
}

}  // namespace kv
