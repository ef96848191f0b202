// Structure definitions texts: the structures and fields they define, and the
// error report with its caret lines, skips and "(aborted)" entries.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/strings.h"
#include "parsers/sture_definitions.h"
#include "sture_text_check.h"

namespace kv {
namespace {

// W and N convert between UTF-8 test strings and the UTF-16 text the definitions use.
std::u16string W(const std::string& text) { return StringW::FromUtf8(text); }
std::string N(std::u16string_view text) { return StringW(text).ToUtf8(); }

// The report as one narrow text, "\r\n" kept.
std::string Report(const StureDefinitions& set) { return N(set.ErrorReport()); }

// An entry with a caret line under [column, column + length) of line.
std::string Entry(int line, const std::string& text, std::size_t column, std::size_t length) {
  const std::string prefix = "Line " + std::to_string(line) + ":";
  std::string entry = prefix + text + "\r\n";
  // A length of 0 adds no caret line, which is how entries without a position (a missing name or
  // the end of the text) appear.
  if (length > 0) entry += std::string(prefix.size() + column, ' ') + std::string(length, '^') + "\r\n";
  return entry;
}

// An entry with carets under the first occurrence of token in text.
std::string EntryAt(int line, const std::string& text, const std::string& token) {
  // Only the first occurrence counts, so a token repeated earlier in the line needs Entry with an
  // explicit column instead.
  const std::size_t column = text.find(token);
  EXPECT_NE(column, std::string::npos) << token;
  return Entry(line, text, column, token.size());
}

// An aborted entry never has a caret line.
std::string Aborted(int line) { return "Line " + std::to_string(line) + ":(aborted)\r\n"; }

// This returns field i of the named structure, in declaration order.
const _SRecord& Field(const StureDefinitions& set, const char16_t* structure, int i) {
  const Struct* found = set.FindStruct(structure);
  EXPECT_NE(found, nullptr);
  return found->fields.At(i);
}

// The names come in the set's stored order, which is by UTF-16 code unit rather than by order of
// definition.
std::vector<std::string> StructNames(const StureDefinitions& set) {
  std::vector<std::string> names;
  for (int i = 0; i < set.StructCount(); ++i) names.push_back(N(set.StructAt(i).name));
  return names;
}

// The comment behind magic's semicolon belongs to magic, even though the next field starts on the
// following line. Built-in types leave typeName empty.
TEST(StureParse, HeaderOfTwoFieldsWithTheCommentBehindItsSemicolon) {
  StureDefinitions set;
  ASSERT_TRUE(set.ParseText(u"typedef struct { WORD magic; // file magic\nshort count; } HDR;\n"));
  EXPECT_EQ(Report(set), "");
  const Struct* hdr = set.FindStruct(u"HDR");
  ASSERT_NE(hdr, nullptr);
  ASSERT_EQ(hdr->fields.Count(), 2);
  const _SRecord& magic = hdr->fields.At(0);
  EXPECT_EQ(magic.type, 0x002Du);
  EXPECT_EQ(magic.count, 1);
  EXPECT_EQ(N(magic.name), "magic");
  EXPECT_EQ(N(magic.comment), "file magic");
  EXPECT_EQ(N(magic.typeName), "");
  const _SRecord& count = hdr->fields.At(1);
  EXPECT_EQ(count.type, 0x302Du);
  EXPECT_EQ(count.count, 1);
  EXPECT_EQ(N(count.name), "count");
  EXPECT_EQ(N(count.comment), "");
}

TEST(StureParse, AliasNamesTheStructureAndTheTagIsForgotten) {
  StureDefinitions set;
  const std::string line3 = "  T x;";
  EXPECT_FALSE(set.ParseText(W("typedef struct T { WORD a; } U;\n"
                               "typedef struct {\n" + line3 + "\n  WORD b;\n} V;\n")));
  EXPECT_EQ(StructNames(set), std::vector<std::string>{"U"});
  EXPECT_EQ(set.ErrorCount(), 1);
  EXPECT_EQ(Report(set), EntryAt(3, line3, "T"));
}

TEST(StureParse, DimensionsAndCountSources) {
  struct Row {
    std::string dimensions;
    int count;            // when accepted
    std::string caretAt;  // where the carets start when refused ("" when accepted)
    std::size_t carets;
  };
  const std::vector<Row> rows = {
      {"", 1, "", 0},
      {"[2][3]", 6, "", 0},
      {"[0x10]", 16, "", 0},
      {"[0X1f]", 31, "", 0},
      {"[0]", 0, "", 0},
      {"[2147483647]", 0x7FFFFFFF, "", 0},
      {"[65535][32768]", 0x7FFF8000, "", 0},
      {"[n]", 0, "", 0},   // a count source over field 0
      {"[m]", -1, "", 0},  // over field 1
      {"[2147483648]", 0, "2147483648", 10},
      {"[65536][32768]", 0, "32768", 5},
      {"[0xFFFFFFFFFFFFFFFF]", 0, "0xFFFFFFFFFFFFFFFF", 18},
      {"[99999999999999999999]", 0, "99999999999999999999", 20},  // does not fit in 64 bits
      {"[0x]", 0, "0x", 2},
      {"[7x10]", 0, "7x10", 4},
      {"[n][2]", 0, "[2", 1},  // nothing may follow a count source
      {"[2][n]", 0, "n]", 1},  // nor stand before it
      {"[s]", 0, "s]", 1},     // a count source must be a number field
      {"[k]", 0, "k]", 1},     // neither a field nor a define
      {"[v]", 0, "v]", 1},     // the field itself is no earlier field
      {"[2;", 0, ";", 1},
      {"[]", 0, "]", 1},
      {"[WORD]", 0, "WORD]", 4},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.dimensions);
    StureDefinitions set;
    const std::string fieldLine = "  WORD v" + row.dimensions + ";";
    const std::string text = "typedef struct A { WORD a; } A;\n"
                             "typedef struct {\n  WORD n;\n  WORD m;\n  A s;\n" + fieldLine + "\n} R;\n";
    // A row is accepted exactly when it names no caret position.
    const bool accepted = row.caretAt.empty();
    EXPECT_EQ(set.ParseText(W(text)), accepted);
    if (accepted) {
      EXPECT_EQ(Report(set), "");
      EXPECT_EQ(Field(set, u"R", 3).count, row.count);
    } else {
      EXPECT_EQ(set.FindStruct(u"R"), nullptr);
      // For example, "  WORD v[2147483648];" has "2147483648" at column 9, so the caret line is 16
      // spaces and 10 carets. A refused field drops its whole structure.
      EXPECT_EQ(Report(set), Entry(6, fieldLine, fieldLine.find(row.caretAt), row.carets));
    }
  }
}

// Each text yields exactly one error, and stored lists the structures that survive it. The carets
// fall on the offending token: a repeated tag or alias, a second type word, a stray character, or
// one past the line's end where a missing ";" belongs. A bad statement does not stop the lines
// after it, so Z and X are still stored.
TEST(StureParse, StatementErrorsPointAtTheirToken) {
  struct Row {
    std::string text;
    std::string report;
    std::vector<std::string> stored;
  };
  const std::string dup = "typedef struct A { WORD b; } B;";
  const std::string alias = "typedef struct { WORD b; } A;";
  const std::string noName = "typedef struct { WORD a; };";
  const std::string noSemicolon = "typedef struct { WORD a; } N";
  const std::string empty = "typedef struct E { };";
  const std::string keywords = "  WORD short a;";
  const std::string unknownStatement = "struct X;";
  const std::string noStruct = "typedef X;";
  const std::string forwardNoTag = "typedef struct ;";
  const std::string invalid = "  WORD a; @ WORD b;";
  const std::vector<Row> rows = {
      {"typedef struct A { WORD a; } A;\n" + dup + "\n", EntryAt(2, dup, "A"), {"A"}},
      {"typedef struct A { WORD a; } A;\n" + alias + "\n", Entry(2, alias, alias.rfind('A'), 1), {"A"}},
      {noName + "\n", Entry(1, noName, 0, 0), {}},
      {noSemicolon + "\ntypedef struct { WORD a; } Z;\n", Entry(1, noSemicolon, noSemicolon.size(), 1), {"Z"}},
      {empty + "\n", EntryAt(1, empty, "}"), {}},
      {"typedef struct {\n" + keywords + "\n  WORD c;\n} K;\n", EntryAt(2, keywords, "short"), {}},
      {unknownStatement + "\ntypedef struct { WORD a; } X;\n", EntryAt(1, unknownStatement, "struct"), {"X"}},
      {noStruct + "\n", EntryAt(1, noStruct, "X"), {}},
      {forwardNoTag + "\n", EntryAt(1, forwardNoTag, ";"), {}},
      {"typedef struct {\n" + invalid + "\n} I;\n", EntryAt(2, invalid, "@"), {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    StureDefinitions set;
    EXPECT_FALSE(set.ParseText(W(row.text)));
    EXPECT_EQ(set.ErrorCount(), 1);
    EXPECT_EQ(Report(set), row.report);
    EXPECT_EQ(StructNames(set), row.stored);
  }
}

// Both bad field lines are reported, and the structure holding them is dropped, but parsing
// continues, so Good is stored.
TEST(StureParse, ErrorsOnSeveralLinesAreReportedInOrderAndParsingGoesOn) {
  StureDefinitions set;
  const std::string l2 = "  WORD a[x];";
  const std::string l3 = "  Unknown b;";
  EXPECT_FALSE(set.ParseText(W("typedef struct {\n" + l2 + "\n" + l3 + "\n  WORD ok;\n} Bad;\n"
                               "typedef struct { short s; } Good;\n")));
  EXPECT_EQ(set.ErrorCount(), 2);
  EXPECT_EQ(Report(set), EntryAt(2, l2, "x") + EntryAt(3, l3, "Unknown"));
  EXPECT_EQ(StructNames(set), std::vector<std::string>{"Good"});
}

// Each row ends inside the second structure's braces. Before stays and the cut structure is never
// stored.
TEST(StureParse, EndOfTextInsideBracesAborts) {
  struct Row {
    std::string tail;
    std::string report;
  };
  const std::vector<Row> rows = {
      // The end of the text stands on the empty line after the last line end.
      {"typedef struct {\n  WORD a;\n", Entry(4, "", 0, 0) + Aborted(4)},
      {"typedef struct {\n  WORD a;", Entry(3, "  WORD a;", 0, 0) + Aborted(3)},
      // A field line cut by the end: its error, then the abort at the same end.
      {"typedef struct {\n  WORD a", Entry(3, "  WORD a", 0, 0) + Entry(3, "  WORD a", 0, 0) + Aborted(3)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.tail);
    StureDefinitions set;
    EXPECT_FALSE(set.ParseText(W("typedef struct { WORD a; } Before;\n" + row.tail)));
    EXPECT_EQ(Report(set), row.report);
    EXPECT_EQ(StructNames(set), std::vector<std::string>{"Before"});
  }
}

// A brace on the next line aborts the whole text. After is dropped even though it is well formed.
TEST(StureParse, OpeningBraceOnTheNextLineAborts) {
  StureDefinitions set;
  const std::string line2 = "typedef struct Name";
  EXPECT_FALSE(set.ParseText(W("typedef struct { WORD a; } Before;\n" + line2 +
                               "\n{\n  WORD a;\n} Name;\ntypedef struct { WORD a; } After;\n")));
  // Carets under the line end that stands where "{" or ";" belongs.
  EXPECT_EQ(Report(set), Entry(2, line2, line2.size(), 1) + Aborted(2));
  EXPECT_EQ(StructNames(set), std::vector<std::string>{"Before"});
}

// A repeated forward declaration is counted once. A structure may name itself as a field type
// through the forward name, and Outer's v[n] counts from field 1, stored as -1.
TEST(StureParse, ForwardNamesAndStructureFields) {
  StureDefinitions set;
  ASSERT_TRUE(set.ParseText(u"typedef struct S;\ntypedef struct S;\n"
                            u"typedef struct S { WORD a; S next; } S;\n"
                            u"typedef struct { S first; WORD n; WORD v[n]; } Outer;\n")) << Report(set);
  EXPECT_EQ(set.ForwardCount(), 1);
  EXPECT_TRUE(set.IsForwardName(u"S"));
  const _SRecord& next = Field(set, u"S", 1);
  EXPECT_EQ(next.type, kStureKindStruct);
  EXPECT_EQ(N(next.typeName), "S");
  EXPECT_EQ(N(next.name), "next");
  EXPECT_EQ(Field(set, u"Outer", 0).type, kStureKindStruct);
  // A count source over field 1 of Outer.
  EXPECT_EQ(Field(set, u"Outer", 2).count, -1);
}

// a takes the comment above the typedef. For c, the comment behind it replaces the one above,
// trimmed of spaces and the tab. On a line of two fields only the last takes the comment behind,
// and the unnamed field gets an empty name and comment.
TEST(StureParse, ThePendingCommentIsTheLastOneReadBeforeTheFieldIsStored) {
  StureDefinitions set;
  ASSERT_TRUE(set.ParseText(u"// file header\n"
                            u"typedef struct {\n"
                            u"  WORD a;\n"
                            u"  // above b\n"
                            u"  WORD b;\n"
                            u"  // above c\n"
                            u"  WORD c;   //   behind c\t\n"
                            u"  WORD d; WORD e; // behind e\n"
                            u"  WORD;\n"
                            u"} C; // after the structure\n"
                            u"typedef struct { WORD f; } D;\n"))
      << Report(set);
  const std::vector<std::string> expected = {"file header", "above b", "behind c", "", "behind e", ""};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(N(Field(set, u"C", i).comment), expected[i]) << i;
  EXPECT_EQ(N(Field(set, u"C", 5).name), "");
  // A comment read after the last field waits for the next field stored.
  EXPECT_EQ(N(Field(set, u"D", 0).comment), "after the structure");
}

// The order B, Größe, _x$1, b follows UTF-16 code units (0x42, 0x47, 0x5F, 0x62), so upper and
// lower case sort apart. A lookup matches whole names only.
TEST(StureParse, NamesAreOrderedByCodeUnitAndCaseMatters) {
  StureDefinitions set;
  ASSERT_TRUE(set.ParseText(u"typedef struct { WORD a; } b;\ntypedef struct { WORD a; } B;\n"
                            u"typedef struct { WORD a; } _x$1;\ntypedef struct { WORD a; } Größe;\n"))
      << Report(set);
  EXPECT_EQ(StructNames(set), (std::vector<std::string>{"B", "Größe", "_x$1", "b"}));
  EXPECT_EQ(set.FindStruct(u"x"), nullptr);
}

// A failed parse clears the structures and forward names of the previous parse. The next parse, of
// empty text, starts with an empty report.
TEST(StureParse, ANewParseForgetsTheOldSet) {
  StureDefinitions set;
  ASSERT_TRUE(set.ParseText(u"typedef struct F;\ntypedef struct { WORD a; } Old;\n"));
  EXPECT_FALSE(set.ParseText(u"typedef struct { Old o; } New;\n"));
  EXPECT_EQ(set.StructCount(), 0);
  EXPECT_EQ(set.ForwardCount(), 0);
  ASSERT_TRUE(set.ParseText(u""));
  EXPECT_EQ(Report(set), "");
}

// The byte order mark is dropped and each "\r\n" becomes "\n". Lone carriage returns stay, and the
// UTF-8 pair decodes to U+00E4.
TEST(StureParse, FileTextDropsCarriageReturnsOfPairsAndAByteOrderMark) {
  EXPECT_EQ(StureDefinitions::DecodeFileText("\xEF\xBB\xBFtypedef\r\nstruct\r\rX\xC3\xA4"),
            u"typedef\nstruct\r\rX\u00E4");
}

// The texts are random sequences of pieces, valid statements among them, and include a NUL.
// CheckStureText returns a non-empty message for any inconsistency. The run stops after 5 failures
// to bound the output.
TEST(StureParse, RandomTextsKeepTheSetAndReportConsistent) {
  const std::vector<std::string> pieces = {
      "typedef", " struct", " ", "\t", "\n", "\r\n", ";", "{", "}", "[", "]", "WORD", "short", " a", " b", " n",
      "S", "T", "0x10", "2", "0", "2147483648", "0x", "// c\n", "//", "@", "#x", "$", "typedef struct S;\n",
      "typedef struct {\n WORD n;\n WORD v[n];\n} R;\n", "typedef struct T { short x[2][3]; } T;\n", "R r;", "S s;",
      "\xC3\xA4", "\xFF", std::string(1, '\0')};
  // The fixed seed makes the same 4000 texts on every run, so a reported text can be reproduced.
  std::uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    // Only bits 16 to 30 are used, because the low bits of this power-of-two generator repeat
    // quickly.
    return (seed >> 16) & 0x7FFF;
  };
  int failures = 0;
  for (int round = 0; round < 4000 && failures < 5; ++round) {
    std::string text;
    // Each text has 0 to 59 pieces, so the empty text is also tried.
    for (int n = static_cast<int>(next() % 60); n > 0; --n) text += pieces[next() % pieces.size()];
    const std::string failure = CheckStureText(text);
    if (!failure.empty()) {
      ++failures;
      ADD_FAILURE() << failure << " for:\n" << text;
    }
  }
}

}  // namespace
}  // namespace kv
