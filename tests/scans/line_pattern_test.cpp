// The line find's pattern language: a table of listing-like texts, compile
// failures, and a random comparison with std::wregex (existence, leftmost
// start and longest length of the match).
#include <gtest/gtest.h>

#include <random>
// libstdc++'s regex automaton trips GCC's maybe-uninitialized analysis under
// the sanitizers (a false positive inside std::function); the reference
// matcher of these tests is all that uses it.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "hex_pattern_check.h"
#include "line_pattern_check.h"
#include "scans/find_case_map.h"
#include "scans/line_pattern.h"

namespace kv {
namespace {

// Used only in failure messages: each unit at or above 0x80 becomes '#'.
std::string Narrow(std::u16string_view text) {
  std::string out;
  for (char16_t c : text) out += c < 0x80 ? static_cast<char>(c) : '#';
  return out;
}

// One expected outcome of a compiled pattern. When start is -1, length is ignored and MatchLength
// must be -1.
struct Row {
  const char16_t* pattern;
  bool matchCase;
  const char16_t* text;
  int start;  // -1: no match
  int length;
};

void CheckRows(const Row* rows, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    const Row& row = rows[i];
    LinePattern pattern;
    // Every row must compile, so these rows test matching only.
    ASSERT_EQ(pattern.Compile(row.pattern, row.matchCase), LinePatternStatus::kOk) << Narrow(row.pattern);
    const bool matched = pattern.Match(row.text);
    EXPECT_EQ(matched, row.start >= 0) << Narrow(row.pattern) << " on " << Narrow(row.text);
    // MatchStart must be -1 after a failed match as well.
    EXPECT_EQ(pattern.MatchStart(), row.start) << Narrow(row.pattern) << " on " << Narrow(row.text);
    EXPECT_EQ(pattern.MatchLength(), row.start >= 0 ? row.length : -1) << Narrow(row.pattern) << " on " << Narrow(row.text);
  }
}

TEST(LinePattern, ListingTexts) {
  // In "mov eax" on "mov     eax, ebx", "mov" covers 0 to 2, the single pattern space takes all
  // five spaces at 3 to 7, and "eax" ends at 10, for a length of 11. A doubled pattern space needs
  // at least two spaces in the text. A '^' at the front anchors the start and a '^' at the back
  // anchors the end. A leading '!' negates the whole pattern and reports start 0 with length 0.
  // Without match case, pattern and text are compared folded to upper case.
  const Row rows[] = {
      // mov in any case; with match case MOV is not found.
      {u"mov", false, u"mov     eax, ebx", 0, 3},
      {u"mov", false, u"MOVZX   eax, byte ptr [esi]", 0, 3},
      {u"mov", false, u"cmovne  eax, ecx", 1, 3},
      {u"mov", true, u"MOV     EAX, EBX", -1, 0},
      {u"MOV", true, u"mov eax", -1, 0},
      {u"mov", false, u"push    ebp", -1, 0},
      // One space in the pattern matches the column padding.
      {u"mov eax", false, u"mov     eax, ebx", 0, 11},
      {u"mov eax", false, u"moveax", -1, 0},
      {u"mov  eax", false, u"mov eax", -1, 0},
      {u"mov  eax", false, u"mov   eax", 0, 9},
      {u"mov ?ax", false, u"mov     eax", 0, 11},
      // Anchors.
      {u"^push", false, u"push    ebp", 0, 4},
      {u"^push", false, u"  push", -1, 0},
      {u"^push", false, u"call    push_it", -1, 0},
      {u"ret^", false, u"ret", 0, 3},
      {u"ret^", false, u"retn", -1, 0},
      {u"ret^", false, u"call ret", 5, 3},
      {u"^ret^", false, u"ret", 0, 3},
      {u"^ret^", false, u"ret ret", -1, 0},
      {u"ret\\^", false, u"ret^x", 0, 4},
      // Negation of the whole pattern.
      {u"!call", false, u"mov     eax, ebx", 0, 0},
      {u"!call", false, u"CALL    sub_401000", -1, 0},
      {u"!^push", false, u"mov push", 0, 0},
      {u"!^push", false, u"push", -1, 0},
      // Sets, ranges, negated sets.
      {u"{!A-Z}", false, u"MOVEAX", -1, 0},
      {u"{!A-Z}", false, u"moveax", -1, 0},  // folded to upper case: no other character
      {u"{!A-Z}", false, u"MOV EAX", 3, 1},
      {u"{!A-Z}", true, u"MOVeAX", 3, 1},
      {u"e{abc}x", false, u"mov ebx", 4, 3},
      {u"e{a-c}x", false, u"mov edx", -1, 0},
      {u"{0-9}{0-9}h", false, u"push 10h", 5, 3},
      {u"{x-}", false, u"abc", -1, 0},
      {u"{x-}", false, u"ab\u0416", 2, 1},
      {u"{\\}}", false, u"a}b", 1, 1},
      {u"{\\-a}", false, u"x-y", 1, 1},
      // Wildcards: leftmost, then longest.
      {u"e?x", false, u"mov eax, ebx", 4, 3},
      {u"e*x", false, u"mov eax, ebx", 4, 8},
      {u"*", false, u"abc", 0, 3},
      {u"*", false, u"", 0, 0},
      {u"?", false, u"", -1, 0},
      // Alternatives, nesting.
      {u"(push|pop) e(a|b)x", false, u"pop     ebx", 0, 11},
      {u"(push|pop) e(a|b)x", false, u"pop     ecx", -1, 0},
      {u"j(mp|(n|)z)", false, u"jnz     short loc", 0, 3},
      {u"j(mp|(n|)z)", false, u"jz      short loc", 0, 2},
      {u"(a|b|c|d)x", false, u"dx", 0, 2},
      {u"((((((((a))))))))", false, u"xa", 1, 1},   // 8 deep
      {u"(((((((((a)))))))))", false, u"xa", -1, 0},  // 9 deep never matches
      {u"x|y", false, u"ax|yb", 1, 3},                // a bar outside a group is a literal
      // Escapes.
      {u"\\*", false, u"a*b", 1, 1},
      {u"\\(x\\)", false, u"f(x)", 1, 3},
      {u"a\\", false, u"xa\\", 1, 2},
      // Letters beyond ASCII follow the Unicode case map.
      {u"\u0434\u0430", false, u"\u0414\u0410", 0, 2},
      {u"\u0434\u0430", true, u"\u0414\u0410", -1, 0},
  };
  CheckRows(rows, std::size(rows));
}

// The 252-unit text fails while the 251-unit text compiles, which puts the length limit at 251
// units.
TEST(LinePattern, CompileFailures) {
  struct Failure {
    std::u16string pattern;
    LinePatternStatus status;
  };
  const Failure failures[] = {
      {u"", LinePatternStatus::kEmpty},
      {std::u16string(252, u'a'), LinePatternStatus::kTooLong},
      {u"(ab", LinePatternStatus::kInvalid},
      {u"ab)", LinePatternStatus::kInvalid},
      {u"(a|b))", LinePatternStatus::kInvalid},
      {u"{ab", LinePatternStatus::kInvalid},
      {u"{a\\", LinePatternStatus::kInvalid},
  };
  for (const Failure& f : failures) {
    LinePattern pattern;
    EXPECT_EQ(pattern.Compile(f.pattern, false), f.status) << Narrow(f.pattern);
    // Any failure must leave the pattern uncompiled, and Match must then answer false instead of
    // using a partial pattern.
    EXPECT_FALSE(pattern.Compiled());
    EXPECT_FALSE(pattern.Match(u"ab"));
  }
  LinePattern longest;
  EXPECT_EQ(longest.Compile(std::u16string(251, u'a'), false), LinePatternStatus::kOk);
  // Matched without case, 251 'a' items find 300 'A' units with the leftmost start and a length of
  // exactly 251.
  EXPECT_TRUE(longest.Match(std::u16string(300, u'A')));
  EXPECT_EQ(longest.MatchLength(), 251);
}

TEST(LinePattern, ManyStarsStayLinear) {
  // A pattern that sends a backtracking matcher into exponential time.
  std::u16string p;
  // Forty "*a" items followed by 'b', on 2000 'a' units with no 'b'. The answer is false, and the
  // test relies only on finishing in reasonable time.
  for (int i = 0; i < 40; ++i) p += u"*a";
  p += u"b";
  LinePattern pattern;
  ASSERT_EQ(pattern.Compile(p, false), LinePatternStatus::kOk);
  EXPECT_FALSE(pattern.Match(std::u16string(2000, u'a')));
}

// --- random comparison with std::wregex ------------------------------------

// The ECMAScript form of a generated pattern body (no anchors, no negation),
// with letters already folded when case is not matched.
std::wstring RegexOf(std::u16string_view body, const char16_t* fold) {
  std::wstring out;
  // Each literal is folded first, if folding is on. A space becomes " +", matching the
  // one-or-more-spaces rule of the pattern language, and ECMAScript metacharacters are escaped.
  auto literal = [&](char16_t c) {
    const char16_t f = fold != nullptr ? fold[c] : c;
    if (f == u' ') {
      out += L" +";
    } else {
      if (std::wstring(L"\\^$.|?*+()[]{}").find(static_cast<wchar_t>(f)) != std::wstring::npos) out += L'\\';
      out += static_cast<wchar_t>(f);
    }
  };
  for (std::size_t i = 0; i < body.size(); ++i) {
    const char16_t c = body[i];
    if (c == u'?') {
      // [\s\S] is used instead of '.', because '.' in ECMAScript does not match line terminators.
      out += L"[\\s\\S]";
    } else if (c == u'*') {
      out += L"[\\s\\S]*";
    } else if (c == u'(') {
      // Groups become non-capturing; only whether a span matches is needed.
      out += L"(?:";
    } else if (c == u')' || c == u'|') {
      // These pass through unchanged because RandomBody emits '|' only inside a group.
      out += static_cast<wchar_t>(c);
    } else if (c == u'{') {
      // A set becomes a bracket expression: a leading '!' turns into '^', a '-' stays a range
      // hyphen, and members are folded like literals. The generated sets contain no characters
      // needing escapes.
      out += L'[';
      ++i;
      if (body[i] == u'!') {
        out += L'^';
        ++i;
      }
      for (; body[i] != u'}'; ++i) {
        const char16_t f = fold != nullptr ? fold[body[i]] : body[i];
        out += body[i] == u'-' ? L"-" : std::wstring(1, static_cast<wchar_t>(f));
      }
      out += L']';
    } else {
      literal(c);
    }
  }
  return out;
}

std::u16string RandomBody(std::mt19937& random, int depth) {
  static const char16_t* const atoms[] = {u"a", u"b", u"A", u" ", u"?", u"*", u"{ab}", u"{!a}", u"{a-b}", u"{!A-B}"};
  std::u16string body;
  // Each body has 1 to 4 items. Below depth 3, one item in six becomes a group of 2 or 3
  // alternatives, and each alternative after the first is left empty one time in four, as in
  // "(n|)z".
  const int items = 1 + static_cast<int>(random() % 4);
  for (int i = 0; i < items; ++i) {
    if (depth < 3 && random() % 6 == 0) {
      body += u"(" + RandomBody(random, depth + 1);
      const int more = 1 + static_cast<int>(random() % 2);
      for (int k = 0; k < more; ++k) body += u"|" + (random() % 4 == 0 ? std::u16string() : RandomBody(random, depth + 1));
      body += u")";
    } else {
      body += atoms[random() % std::size(atoms)];
    }
  }
  return body;
}

TEST(LinePattern, AgreesWithRegexOnRandomPatterns) {
  std::mt19937 random(11);
  const char16_t letters[] = {u'a', u'b', u'A', u'B', u' ', u'c'};
  int matches = 0;
  for (int round = 0; round < 3000; ++round) {
    const bool matchCase = random() % 2 == 0;
    const bool anchorStart = random() % 4 == 0;
    const bool anchorEnd = random() % 4 == 0;
    std::u16string body = RandomBody(random, 0);
    while (body.size() > 40) body = RandomBody(random, 0);
    const std::u16string text = [&] {
      std::u16string t;
      // The text has 0 to 11 units. It includes a space and 'c', which no pattern atom names, so
      // sets and wildcards get units outside their members.
      const int n = static_cast<int>(random() % 12);
      for (int i = 0; i < n; ++i) t += letters[random() % std::size(letters)];
      return t;
    }();
    // Anchors wrap only the body, so RegexOf never sees them. The reference applies them by
    // limiting the spans it tries.
    const std::u16string full = (anchorStart ? u"^" : u"") + body + (anchorEnd ? u"^" : u"");
    LinePattern pattern;
    ASSERT_EQ(pattern.Compile(full, matchCase), LinePatternStatus::kOk) << Narrow(full);
    const bool matched = pattern.Match(text);

    // A null fold leaves units unchanged. Otherwise pattern and text are both mapped through
    // UpperCaseMap, matching the upper-case folding seen in the {!A-Z} rows.
    const char16_t* fold = matchCase ? nullptr : UpperCaseMap();
    const std::wstring expression = RegexOf(body, fold);
    const std::wregex whole(L"^(?:" + expression + L")$");
    std::wstring wtext;
    for (char16_t c : text) wtext += static_cast<wchar_t>(fold != nullptr ? fold[c] : c);
    // Leftmost start, then the longest end from it, by trying every span.
    int start = -1;
    int length = -1;
    const int n = static_cast<int>(wtext.size());
    // Starts rise and ends fall, so the first span the regex accepts has the leftmost start and
    // the longest length from it. For "e*x" on "mov eax, ebx" this gives start 4 and length 8.
    // anchorStart allows only s = 0, and anchorEnd allows only e = n.
    for (int s = 0; s <= n && start < 0; ++s) {
      if (anchorStart && s > 0) break;
      for (int e = n; e >= s; --e) {
        if (anchorEnd && e != n) continue;
        if (std::regex_match(wtext.substr(s, e - s), whole)) {
          start = s;
          length = e - s;
          break;
        }
      }
    }
    ASSERT_EQ(matched, start >= 0) << Narrow(full) << " on '" << Narrow(text) << "' case " << matchCase;
    ASSERT_EQ(pattern.MatchStart(), start) << Narrow(full) << " on '" << Narrow(text) << "'";
    ASSERT_EQ(pattern.MatchLength(), length) << Narrow(full) << " on '" << Narrow(text) << "'";
    matches += matched ? 1 : 0;

    // The negated pattern answers the opposite.
    LinePattern negated;
    // The '!' goes before any start anchor, negating the anchored pattern as a whole.
    ASSERT_EQ(negated.Compile(u"!" + full, matchCase), LinePatternStatus::kOk);
    ASSERT_EQ(negated.Match(text), !matched);
  }
  // Both outcomes were exercised.
  EXPECT_GT(matches, 300);
  EXPECT_LT(matches, 2700);
}

}  // namespace
}  // namespace kv

#pragma GCC diagnostic pop

namespace kv {
namespace {

// Builds the input laid out for CheckLinePattern. It is a byte of 1 or 0 for match case, then a
// zero byte, then the pattern as little-endian UTF-16 units, then a zero unit, then the text
// units.
std::vector<std::uint8_t> Units(bool matchCase, std::u16string_view pattern, std::u16string_view text) {
  std::vector<std::uint8_t> bytes = {static_cast<std::uint8_t>(matchCase ? 1 : 0), 0};
  auto put = [&bytes](char16_t u) {
    bytes.push_back(static_cast<std::uint8_t>(u & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(u >> 8));
  };
  for (char16_t u : pattern) put(u);
  put(0);
  for (char16_t u : text) put(u);
  return bytes;
}

// The fuzz entries hold on inputs that reach every branch of their checks.
TEST(PatternFuzzEntries, HoldOnSeeds) {
  // An empty string from a checker means every check held. The seeds include the malformed "{a-"
  // and a lone backslash, so the compile failure paths are reached too. Each seed runs under both
  // case settings.
  const std::pair<std::u16string, std::u16string> lines[] = {
      {u"mov eax", u"mov     eax, 1"}, {u"!call", u"push"}, {u"^push", u"push ebp"}, {u"ret^", u"ret"},
      {u"(a|(b|c))*{!x-z}", u"abcq"},  {u"{a-", u"x"},      {u"\\", u"\\"},          {u"ab\\\\^", u"xab\\"},
  };
  for (const auto& [pattern, text] : lines) {
    for (bool matchCase : {false, true}) {
      const std::vector<std::uint8_t> input = Units(matchCase, pattern, text);
      EXPECT_EQ(CheckLinePattern(input.data(), input.size()), "") << Narrow(pattern);
    }
  }
  const std::pair<std::u16string, std::vector<std::uint8_t>> hexes[] = {
      {u"90 90", {0x90, 0x90, 0x90}}, {u"E8 ?? ?? ?? ??", {0xE8, 1, 2, 3, 4, 0xE8}}, {u"9 0", {}}, {u"????", {1}}};
  for (const auto& [pattern, data] : hexes) {
    // The hex input is the pattern as little-endian UTF-16 units, then a zero unit, then the raw
    // data bytes to search.
    std::vector<std::uint8_t> input;
    for (char16_t u : pattern) {
      input.push_back(static_cast<std::uint8_t>(u & 0xFF));
      input.push_back(static_cast<std::uint8_t>(u >> 8));
    }
    input.push_back(0);
    input.push_back(0);
    input.insert(input.end(), data.begin(), data.end());
    EXPECT_EQ(CheckHexPattern(input.data(), input.size()), "") << Narrow(pattern);
  }
}

}  // namespace
}  // namespace kv
