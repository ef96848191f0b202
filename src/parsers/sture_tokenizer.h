// StureTokenizer: the tokens of a structure definitions text.
//
// Before each token, spaces and tabs are skipped, and so is a comment: "//" up
// to the end of its line (the line feed stays for the next token). The
// comment's text, trimmed of spaces and tabs, becomes the pending comment,
// replacing any earlier one; the parser takes it when it stores a field.
//
// Tokens, the first that matches: a line feed, ";", "{", "}", "[", "]"; a
// number (a decimal digit, then more decimal digits, or "0x"/"0X" and
// hexadecimal digits; read by ParseNumber, base 0); a word (a letter,
// underscore, dollar or number sign, then letters, digits, underscores and
// dollars; code units from U+0080 on count as letters except the space and
// format characters); the end of the text (its end or a zero unit). Anything
// else is an invalid token of one unit, and so are a number that does not fit
// in 64 bits, "0x" without a digit and an "x" behind a first digit other than
// 0 ("7x10").
//
// A token knows its line (1-based), its column (code units from the line's
// start) and its length; a line feed is one unit long and belongs to the line
// it ends; the end of the text has no length. One token can be put back: the
// next Next returns it again (its comment is not read twice).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kv {

enum class StureTokenKind : std::uint8_t {
  kEnd,
  kLineEnd,
  kSemicolon,
  kOpenBrace,
  kCloseBrace,
  kOpenBracket,
  kCloseBracket,
  kNumber,
  kWord,
  kInvalid,
};

struct StureToken {
  StureTokenKind kind = StureTokenKind::kEnd;
  std::size_t start = 0;      // offset in the text
  std::size_t length = 0;     // code units
  std::size_t lineStart = 0;  // offset of the first unit of the token's line
  std::int32_t line = 1;      // 1-based
  std::int64_t value = 0;     // a number's value

  std::size_t Column() const { return start - lineStart; }
};

class StureTokenizer {
 public:
  explicit StureTokenizer(std::u16string_view text) : text_(text) {}

  // The next token (the put-back one, when there is one).
  const StureToken& Next();
  // Makes the next Next return the current token again.
  void PutBack() { putBack_ = true; }
  bool IsPutBack() const { return putBack_; }
  // The token read last.
  const StureToken& Current() const { return current_; }

  std::u16string_view TextOf(const StureToken& token) const { return text_.substr(token.start, token.length); }
  // The word is the name or keyword given.
  bool IsWord(const StureToken& token, std::u16string_view word) const {
    return token.kind == StureTokenKind::kWord && TextOf(token) == word;
  }
  // The text of the token's line, up to its line end.
  std::u16string_view LineText(const StureToken& token) const;

  std::u16string_view PendingComment() const { return pendingComment_; }
  void ClearPendingComment() { pendingComment_ = {}; }

 private:
  char16_t At(std::size_t i) const { return i < text_.size() ? text_[i] : u'\0'; }
  void SkipBlanksAndComments();
  void ReadNumber(StureToken& token);
  void ReadWord(StureToken& token);

  std::u16string_view text_;
  std::size_t pos_ = 0;
  std::size_t lineStart_ = 0;
  std::int32_t line_ = 1;
  StureToken current_;
  bool putBack_ = false;
  std::u16string_view pendingComment_;
};

}  // namespace kv
