// LinePattern: compiler (recursive descent over the pattern text) and the
// parallel state machine that matches it.
//
// Match keeps, for each program state of a step, the earliest text position
// at which a thread reaching it started. Two threads in the same state have
// the same future, so only the earliest start matters for the leftmost match;
// every end is still reached from it, which gives the longest match of that
// start. A state whose start improves is expanded again, so the order in
// which states are added does not matter.
#include "scans/line_pattern.h"

#include <algorithm>
#include <climits>

#include "scans/find_case_map.h"

namespace kv {

class LinePattern::Parser {
 public:
  Parser(LinePattern& owner, std::u16string_view text, const char16_t* upper)
      : owner_(owner), text_(text), upper_(upper) {}

  // The top-level sequence; false when the text is invalid.
  bool ParseAll() {
    if (!ParseSequence(0)) return false;
    return at_ == text_.size();
  }

 private:
  char16_t Fold(char16_t c) const { return upper_ != nullptr ? upper_[c] : c; }

  std::int32_t Emit(Inst inst) {
    owner_.program_.push_back(inst);
    return static_cast<std::int32_t>(owner_.program_.size()) - 1;
  }
  std::int32_t Here() const { return static_cast<std::int32_t>(owner_.program_.size()); }

  // "x*": loop: split(body, out); body; jump loop.
  void EmitRepeat(Inst body) {
    const std::int32_t loop = Emit({Op::kSplit, false, 0, 0, 0});
    Emit(body);
    Emit({Op::kJump, false, 0, loop, 0});
    owner_.program_[static_cast<std::size_t>(loop)].x = loop + 1;
    owner_.program_[static_cast<std::size_t>(loop)].y = Here();
  }

  // Items up to the end of the text, or (inside a group) up to "|" or ")".
  bool ParseSequence(int depth) {
    while (at_ < text_.size()) {
      const char16_t c = text_[at_];
      if (depth > 0 && (c == u'|' || c == u')')) return true;
      ++at_;
      switch (c) {
        case u'?':
          Emit({Op::kAny});
          break;
        case u'*':
          EmitRepeat({Op::kAny});
          break;
        case u'{':
          if (!ParseSet()) return false;
          break;
        case u'(':
          if (!ParseGroup(depth + 1)) return false;
          break;
        case u')':
          return false;  // only at the top level: a ")" without its "("
        case u'\\':
          EmitLiteral(at_ < text_.size() ? text_[at_++] : u'\\');
          break;
        default:
          EmitLiteral(c);
          break;
      }
    }
    return true;
  }

  void EmitLiteral(char16_t c) {
    if (c == u' ') {
      Emit({Op::kSpace});
      EmitRepeat({Op::kSpace});
      return;
    }
    Emit({Op::kChar, false, Fold(c), 0, 0});
  }

  // After "(": alternatives up to ")". Each alternative but the last starts
  // with a split to the next one and ends with a jump past the group.
  bool ParseGroup(int depth) {
    const std::int32_t groupStart = Here();
    const std::size_t rangesStart = owner_.ranges_.size();
    std::vector<std::int32_t> exits;
    while (true) {
      const std::int32_t split = Emit({Op::kSplit, false, 0, 0, 0});
      owner_.program_[static_cast<std::size_t>(split)].x = split + 1;
      if (!ParseSequence(depth)) return false;
      if (at_ >= text_.size()) return false;  // a "(" without its ")"
      const char16_t c = text_[at_++];
      if (c == u'|') {
        exits.push_back(Emit({Op::kJump}));
        owner_.program_[static_cast<std::size_t>(split)].y = Here();
        continue;
      }
      // The last alternative needs no split.
      owner_.program_[static_cast<std::size_t>(split)] = {Op::kJump, false, 0, split + 1, 0};
      break;
    }
    for (std::int32_t exit : exits) owner_.program_[static_cast<std::size_t>(exit)].x = Here();
    if (depth > kMaxGroupDepth) {
      owner_.program_.resize(static_cast<std::size_t>(groupStart));
      owner_.ranges_.resize(rangesStart);
      Emit({Op::kFail});
    }
    return true;
  }

  // After "{": [!] items up to "}"; an item is a character or a range "a-b";
  // "a-" right before "}" runs to FFFF.
  bool ParseSet() {
    Inst inst{Op::kSet};
    inst.x = static_cast<std::int32_t>(owner_.ranges_.size());
    if (at_ < text_.size() && text_[at_] == u'!') {
      inst.negated = true;
      ++at_;
    }
    while (true) {
      if (at_ >= text_.size()) return false;
      char16_t low = text_[at_++];
      if (low == u'}') break;
      if (low == u'\\') {
        if (at_ >= text_.size()) return false;
        low = text_[at_++];
      }
      char16_t high = low;
      if (at_ < text_.size() && text_[at_] == u'-') {
        if (at_ + 1 < text_.size() && text_[at_ + 1] == u'}') {
          high = 0xFFFF;
          ++at_;
        } else if (at_ + 1 < text_.size()) {
          ++at_;
          high = text_[at_++];
          if (high == u'\\') {
            if (at_ >= text_.size()) return false;
            high = text_[at_++];
          }
        }
      }
      if (high != 0xFFFF) high = Fold(high);
      owner_.ranges_.push_back({Fold(low), high});
    }
    inst.y = static_cast<std::int32_t>(owner_.ranges_.size()) - inst.x;
    Emit(inst);
    return true;
  }

  LinePattern& owner_;
  std::u16string_view text_;
  const char16_t* upper_;
  std::size_t at_ = 0;
};

LinePatternStatus LinePattern::Compile(std::u16string_view pattern, bool matchCase) {
  compiled_ = false;
  program_.clear();
  ranges_.clear();
  matchCase_ = matchCase;
  negated_ = false;
  anchorStart_ = false;
  anchorEnd_ = false;
  matchStart_ = -1;
  matchLength_ = -1;
  if (pattern.empty()) return LinePatternStatus::kEmpty;
  if (pattern.size() > static_cast<std::size_t>(kMaxPatternUnits)) return LinePatternStatus::kTooLong;
  std::u16string_view body = pattern;
  if (body.front() == u'!') {
    negated_ = true;
    body.remove_prefix(1);
  }
  if (!body.empty() && body.front() == u'^') {
    anchorStart_ = true;
    body.remove_prefix(1);
  }
  if (!body.empty() && body.back() == u'^') {
    std::size_t slashes = 0;
    while (slashes + 1 < body.size() && body[body.size() - 2 - slashes] == u'\\') ++slashes;
    if (slashes % 2 == 0) {
      anchorEnd_ = true;
      body.remove_suffix(1);
    }
  }
  Parser parser(*this, body, matchCase ? nullptr : UpperCaseMap());
  if (!parser.ParseAll()) {
    program_.clear();
    ranges_.clear();
    return LinePatternStatus::kInvalid;
  }
  program_.push_back({Op::kMatch});
  const std::size_t states = program_.size();
  for (int i = 0; i < 2; ++i) {
    startOf_[i].assign(states, -1);
    list_[i].clear();
    list_[i].reserve(states);
  }
  stack_.clear();
  stack_.reserve(states * 2 + 2);
  compiled_ = true;
  return LinePatternStatus::kOk;
}

bool LinePattern::InSet(const Inst& inst, char16_t c) const {
  bool in = false;
  for (std::int32_t i = 0; i < inst.y && !in; ++i) {
    const Range& range = ranges_[static_cast<std::size_t>(inst.x + i)];
    in = c >= range.low && c <= range.high;
  }
  return in != inst.negated;
}

void LinePattern::AddState(std::int32_t pc, std::int32_t start, std::int32_t pos, std::int32_t length) {
  std::vector<std::int32_t>& startOf = startOf_[next_];
  std::vector<std::int32_t>& list = list_[next_];
  stack_.push_back(pc);
  while (!stack_.empty()) {
    const std::int32_t at = stack_.back();
    stack_.pop_back();
    std::int32_t& known = startOf[static_cast<std::size_t>(at)];
    if (known >= 0 && known <= start) continue;
    if (known < 0) list.push_back(at);
    known = start;
    const Inst& inst = program_[static_cast<std::size_t>(at)];
    switch (inst.op) {
      case Op::kSplit:
        stack_.push_back(inst.y);
        stack_.push_back(inst.x);
        break;
      case Op::kJump:
        stack_.push_back(inst.x);
        break;
      case Op::kMatch:
        if (anchorEnd_ && pos != length) break;
        if (bestStart_ < 0 || start < bestStart_ || (start == bestStart_ && pos > bestEnd_)) {
          bestStart_ = start;
          bestEnd_ = pos;
        }
        break;
      default:
        break;
    }
  }
}

bool LinePattern::Match(std::u16string_view text) {
  matchStart_ = -1;
  matchLength_ = -1;
  if (!compiled_) return false;
  const auto length = static_cast<std::int32_t>(std::min<std::size_t>(text.size(), INT_MAX - 1));
  const char16_t* upper = matchCase_ ? nullptr : UpperCaseMap();
  bestStart_ = -1;
  bestEnd_ = -1;
  int cur = 0;
  for (int i = 0; i < 2; ++i) {
    for (std::int32_t pc : list_[i]) startOf_[i][static_cast<std::size_t>(pc)] = -1;
    list_[i].clear();
  }
  for (std::int32_t pos = 0;; ++pos) {
    next_ = cur;
    if (bestStart_ < 0 && (!anchorStart_ || pos == 0)) AddState(0, pos, pos, length);
    if (pos == length || list_[cur].empty()) {
      if (pos == length || bestStart_ >= 0 || anchorStart_) break;
      continue;
    }
    const char16_t c = upper != nullptr ? upper[text[static_cast<std::size_t>(pos)]] : text[static_cast<std::size_t>(pos)];
    const char16_t raw = text[static_cast<std::size_t>(pos)];
    const int nxt = cur ^ 1;
    next_ = nxt;
    for (std::size_t k = 0; k < list_[cur].size(); ++k) {
      const std::int32_t pc = list_[cur][k];
      const std::int32_t start = startOf_[cur][static_cast<std::size_t>(pc)];
      if (bestStart_ >= 0 && start > bestStart_) continue;
      const Inst& inst = program_[static_cast<std::size_t>(pc)];
      bool step = false;
      switch (inst.op) {
        case Op::kChar:
          step = c == inst.c;
          break;
        case Op::kSpace:
          step = raw == u' ';
          break;
        case Op::kAny:
          step = true;
          break;
        case Op::kSet:
          step = InSet(inst, c);
          break;
        default:
          break;
      }
      if (step) AddState(pc + 1, start, pos + 1, length);
    }
    for (std::int32_t pc : list_[cur]) startOf_[cur][static_cast<std::size_t>(pc)] = -1;
    list_[cur].clear();
    cur = nxt;
  }
  const bool found = bestStart_ >= 0;
  if (negated_) {
    if (found) return false;
    matchStart_ = 0;
    matchLength_ = 0;
    return true;
  }
  if (!found) return false;
  matchStart_ = bestStart_;
  matchLength_ = bestEnd_ - bestStart_;
  return true;
}

}  // namespace kv
