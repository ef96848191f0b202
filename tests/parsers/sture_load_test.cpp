// Loading structure definitions from the file beside a parser: the path, the
// missing file, reading again only when the file changed, and the report of
// a file with errors.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "parser_test_support.h"
#include "parsers/sture_definitions.h"

namespace kv::testing_parsers {
namespace {

std::vector<std::string> StructNames(const StureDefinitions& set) {
  std::vector<std::string> names;
  for (int i = 0; i < set.StructCount(); ++i) names.push_back(set.StructAt(i).name.ToUtf8());
  return names;
}

// Writes text over path in place and gives it the modification time seconds.
void Write(const std::string& path, const std::string& text, std::int64_t seconds) {
  FILE* file = std::fopen(path.c_str(), "r+b");
  if (file == nullptr) file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  std::fwrite(text.data(), 1, text.size(), file);
  std::fclose(file);
  ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(text.size())), 0);
  const timespec times[2] = {{seconds, 0}, {seconds, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

TEST(StureLoad, TheDefinitionsFileReplacesTheExtensionOfTheParsersFileName) {
  const std::vector<std::pair<std::u16string, std::string>> rows = {
      {u"/p/elf.lua", "/p/elf.sture"},
      {u"/p/elf.kvn32", "/p/elf.sture"},
      {u"/p/x.tar.lua", "/p/x.tar.sture"},
      {u"/p/a.b/parser", "/p/a.b/parser.sture"},  // a dot of a folder is no extension
      {u"parser", "parser.sture"},
      {u"/p/.lua", "/p/.sture"},
  };
  for (const auto& [parser, expected] : rows) {
    EXPECT_EQ(StureDefinitions::DefinitionsPathOf(parser).ToUtf8(), expected);
  }
}

TEST(StureLoad, AMissingFileOrNoParserPathLoadsNothingAndIsNoError) {
  TempDir temp;
  StureDefinitions set;
  EXPECT_TRUE(set.LoadStructures(StringW::FromUtf8(temp.Path() + "elf.lua"), 32));
  EXPECT_EQ(set.StructCount(), 0);
  EXPECT_TRUE(set.ErrorReport().empty());
  EXPECT_EQ(set.CodeSize(), 32);
  EXPECT_EQ(set.DefinitionsPath().ToUtf8(), temp.Path() + "elf.sture");
  EXPECT_TRUE(set.LoadStructures(StringW(), 16));
  EXPECT_EQ(set.CodeSize(), 16);
}

TEST(StureLoad, TheFileIsReadAgainOnlyWhenItChanged) {
  TempDir temp;
  const StringW parser = StringW::FromUtf8(temp.Path() + "elf.lua");
  const std::string path = temp.Path() + "elf.sture";
  StureDefinitions set;
  Write(path, "typedef struct { WORD a; } A;\r\n", 1000000);
  ASSERT_TRUE(set.LoadStructures(parser, 32));
  EXPECT_EQ(StructNames(set), std::vector<std::string>{"A"});

  // The same size and time: not read again.
  Write(path, "typedef struct { WORD a; } B;\r\n", 1000000);
  EXPECT_TRUE(set.LoadStructures(parser, 32));
  EXPECT_EQ(StructNames(set), std::vector<std::string>{"A"});

  // A new time: read.
  Write(path, "typedef struct { WORD a; } B;\r\n", 1000001);
  EXPECT_TRUE(set.LoadStructures(parser, 32));
  EXPECT_EQ(StructNames(set), std::vector<std::string>{"B"});

  // A new size at the same time: read.
  Write(path, "typedef struct { WORD a; } Cc;\r\n", 1000001);
  EXPECT_TRUE(set.LoadStructures(parser, 32));
  EXPECT_EQ(StructNames(set), std::vector<std::string>{"Cc"});

  // Errors: false with the report; the good structures stay. An unchanged
  // file then gives true and keeps the set.
  const std::string bad = "typedef struct { WORD x; } Good;\r\ntypedef struct { Nope n; } Bad;\r\n";
  Write(path, bad, 1000002);
  EXPECT_FALSE(set.LoadStructures(parser, 32));
  // The unknown type, then the structure left without a field.
  const std::string line = "Line 2:typedef struct { Nope n; } Bad;\r\n";
  EXPECT_EQ(set.ErrorReport().ToUtf8(),
            line + std::string(7 + 17, ' ') + "^^^^\r\n" + line + std::string(7 + 25, ' ') + "^\r\n");
  EXPECT_EQ(StructNames(set), std::vector<std::string>{"Good"});
  EXPECT_TRUE(set.LoadStructures(parser, 32));
  EXPECT_EQ(StructNames(set), std::vector<std::string>{"Good"});

  // A file that went away keeps the set.
  ASSERT_EQ(std::remove(path.c_str()), 0);
  EXPECT_TRUE(set.LoadStructures(parser, 32));
  EXPECT_EQ(StructNames(set), std::vector<std::string>{"Good"});
}

TEST(StureLoad, AFileThatCannotBeReadKeepsTheSet) {
  TempDir temp;
  const StringW parser = StringW::FromUtf8(temp.Path() + "elf.lua");
  const std::string path = temp.Path() + "elf.sture";
  StureDefinitions set;
  Write(path, "typedef struct { WORD a; } A;\n", 1000000);
  ASSERT_TRUE(set.LoadStructures(parser, 32));
  // A folder in the file's place: its attributes read, its text does not.
  ASSERT_EQ(std::remove(path.c_str()), 0);
  ASSERT_EQ(::mkdir(path.c_str(), 0700), 0);
  EXPECT_TRUE(set.LoadStructures(parser, 32));
  EXPECT_EQ(StructNames(set), std::vector<std::string>{"A"});
  EXPECT_TRUE(set.ErrorReport().empty());
}

}  // namespace
}  // namespace kv::testing_parsers
