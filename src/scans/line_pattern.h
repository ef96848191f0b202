// LinePattern: the wildcard language of the line find, compiled and matched
// against UTF-16 text.
//
//   ?          any one character          *          any run, also none
//   {ABC}      one of the set             {A-C}      one in the range
//   {!ABC}     one not in the set         {A-}       a range up to FFFF
//   (a|b|c)    one of the alternatives; groups nest at most 8 deep, a deeper
//              group never matches
//   \c         c taken literally (also inside a set)
//   !...       as the very first character: the text matches when the rest
//              does not (the match is then reported as start 0, length 0)
//   ^...  ...^ as the first (after a "!") or last character: anchors at the
//              start or the end of the text; without them the pattern matches
//              anywhere in the text
//
// Every other character is literal. A literal space in the pattern matches a
// run of one or more spaces in the text, so patterns written with single
// spaces match the column-aligned listing text. Without match case, the
// pattern and each text character are mapped to upper case (UpperCaseMap).
// A "|" outside any group is a literal; a "(" without its ")", a ")" without
// its "(", and a "{" without its "}" make the pattern invalid.
//
// The pattern compiles to a small program (character, space run, any, set,
// split, jump, match) that Match runs as a parallel state machine in one pass
// over the text, so no pattern takes more than text length x program size
// steps. The reported match is the leftmost one, and of those the longest.
// Match keeps its state lists in the object: one LinePattern is used by one
// thread at a time; nothing is allocated per match.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace kv {

enum class LinePatternStatus : std::uint8_t {
  kOk,
  kEmpty,
  kTooLong,
  kInvalid,
};

class LinePattern {
 public:
  static constexpr int kMaxPatternUnits = 251;
  static constexpr int kMaxGroupDepth = 8;

  LinePatternStatus Compile(std::u16string_view pattern, bool matchCase);
  bool Compiled() const { return compiled_; }
  bool MatchCase() const { return matchCase_; }
  bool Negated() const { return negated_; }

  // True when text matches; the match's start and length are kept (both -1
  // when it does not match; 0 and 0 for a negated pattern).
  bool Match(std::u16string_view text);
  std::int32_t MatchStart() const { return matchStart_; }
  std::int32_t MatchLength() const { return matchLength_; }

 private:
  enum class Op : std::uint8_t { kChar, kSpace, kAny, kSet, kSplit, kJump, kMatch, kFail };
  struct Inst {
    Op op;
    bool negated = false;  // kSet
    char16_t c = 0;        // kChar
    std::int32_t x = 0;    // kSplit, kJump: target; kSet: first range
    std::int32_t y = 0;    // kSplit: second target; kSet: range count
  };
  struct Range {
    char16_t low;
    char16_t high;
  };
  class Parser;

  // Adds pc and what it reaches without a character to the next list, with
  // start; records a match at pos.
  void AddState(std::int32_t pc, std::int32_t start, std::int32_t pos, std::int32_t length);
  bool InSet(const Inst& inst, char16_t c) const;

  std::vector<Inst> program_;
  std::vector<Range> ranges_;
  bool compiled_ = false;
  bool matchCase_ = false;
  bool negated_ = false;
  bool anchorStart_ = false;
  bool anchorEnd_ = false;
  std::int32_t matchStart_ = -1;
  std::int32_t matchLength_ = -1;

  // Match state, sized by Compile: per list the start of each state
  // (-1: not in the list) and the states in order; a work stack.
  std::vector<std::int32_t> startOf_[2];
  std::vector<std::int32_t> list_[2];
  std::vector<std::int32_t> stack_;
  int next_ = 0;
  std::int32_t bestStart_ = -1;
  std::int32_t bestEnd_ = -1;
};

}  // namespace kv
