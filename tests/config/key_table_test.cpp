// The key table: key texts in any spelling, commands by name or number, the
// keys the windows keep, and the default table the program ships.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "config/command_ids.h"
#include "config/key_table.h"

namespace kv {
namespace {

// Modifiers come out in the order Ctrl, Alt, Shift, Meta, with 'control' read as Ctrl. The key
// name is upper-cased or mapped to its short spelling, and a trailing '+' is a key of its own. An
// unknown modifier or a missing key gives an empty text.
TEST(KeyTableTest, KeysAreCanonical) {
  struct Case {
    const char* key;
    const char* canonical;
  };
  for (const Case& c : {Case{"ctrl+f", "Ctrl+F"}, Case{"Shift+Ctrl+F3", "Ctrl+Shift+F3"}, Case{"g", "G"},
                        Case{";", ";"}, Case{"Alt+Left", "Alt+Left"}, Case{"Meta+shift+alt+control+x", "Ctrl+Alt+Shift+Meta+X"},
                        Case{"Ctrl++", "Ctrl++"}, Case{"+", "+"}, Case{"Hyper+X", ""}, Case{"Ctrl+", ""}, Case{"", ""},
                        // The editing keys as the window spells a pressed key.
                        Case{"Insert", "Ins"}, Case{"ins", "Ins"}, Case{"Shift+delete", "Shift+Del"},
                        Case{"PageDown", "PgDown"}, Case{"pgdn", "PgDown"}, Case{"escape", "Esc"}}) {
    EXPECT_EQ(KeyTable::Canonical(c.key), c.canonical) << c.key;
  }
}

TEST(KeyTableTest, TheWindowsKeysAreReserved) {
  struct Case {
    const char* key;
    bool reserved;
  };
  for (const Case& c : {Case{"Escape", true}, Case{"Shift+Esc", true}, Case{"PgUp", true}, Case{"Shift+PgDown", true},
                        Case{"Up", true}, Case{"Shift+Down", true}, Case{"Left", true}, Case{"Right", true},
                        Case{"Home", true}, Case{"Ctrl+Home", true}, Case{"Ctrl+Shift+End", true}, Case{"Tab", true},
                        Case{"Alt+Left", false}, Case{"Ctrl+Up", false}, Case{"Ctrl+Left", false}, Case{"G", false},
                        Case{"Endless", false}}) {
    // IsReserved takes the canonical form, so each key is put into that form first. Alt and Ctrl
    // with the arrow keys stay free, and Endless does not count as End.
    EXPECT_EQ(KeyTable::IsReserved(KeyTable::Canonical(c.key)), c.reserved) << c.key;
  }
}

TEST(KeyTableTest, ParsesEntriesAndRefusesBadLines) {
  const KeyTable table = KeyTable::Parse(
      "# a comment\n"
      "\n"
      "ctrl+g   GoTo   # trailing comment\n"
      "Shift+F3 331\n"
      "PgDown   Code\n"
      "X        NoSuchCommand\n"
      "Ctrl+G   Name\n"
      "Y\n"
      "Hyper+Z  Code\n"
      "Z        4294967296\n");
  EXPECT_EQ(table.CommandFor("Ctrl+G"), kCmdGoTo);
  EXPECT_EQ(table.CommandFor("shift+f3"), kCmdFindPrev);
  // CommandFor gives 0 for a key with no entry.
  EXPECT_EQ(table.CommandFor("PgDown"), 0u);
  EXPECT_EQ(table.CommandFor("X"), 0u);
  EXPECT_EQ(table.CommandFor("Z"), 0u);
  ASSERT_EQ(table.Entries().size(), 2u);
  ASSERT_EQ(table.Errors().size(), 6u);
  EXPECT_EQ(table.Errors()[0], "line 5: PgDown belongs to the windows");
  EXPECT_EQ(table.Errors()[1], "line 6: unknown command NoSuchCommand");
  EXPECT_EQ(table.Errors()[2], "line 7: Ctrl+G given twice");
  EXPECT_EQ(table.Errors()[3], "line 8: a key without a command");
}

TEST(KeyTableTest, TheDefaultTableLoadsWholeWithTheUsualKeys) {
  const KeyTable& table = KeyTable::Default();
  // The message after << is evaluated only when the expectation fails, so front() is never called
  // on an empty list.
  EXPECT_TRUE(table.Errors().empty()) << table.Errors().front();
  struct Case {
    const char* key;
    std::uint32_t command;
  };
  for (const Case& c : {Case{"G", kCmdGoTo}, Case{"N", kCmdName}, Case{"C", kCmdCode}, Case{";", kCmdCommentOnline},
                        Case{"B", kCmdBookmarkToggle}, Case{"X", kCmdReferences}, Case{"Ctrl+F", kCmdFind},
                        Case{"Ins", kCmdCommentLine}}) {
    EXPECT_EQ(table.CommandFor(c.key), c.command) << c.key;
  }
  // No default binding may take a key the windows keep.
  for (const KeyTable::Entry& entry : table.Entries()) EXPECT_FALSE(KeyTable::IsReserved(entry.key)) << entry.key;
}

TEST(KeyTableTest, AMissingFileGivesTheDefaultTable) {
  std::string error;
  const KeyTable table = LoadKeyTable(::testing::TempDir() + "no-such-folder/keys.txt", &error);
  EXPECT_TRUE(error.empty());
  // A missing file is not an error and gives the default table, and an empty path does the same.
  EXPECT_EQ(table.Entries().size(), KeyTable::Default().Entries().size());
  EXPECT_EQ(LoadKeyTable("", &error).Entries().size(), KeyTable::Default().Entries().size());
  // The key file sits in the same folder as the ini file.
  EXPECT_EQ(KeyTablePath("/home/u/.config/korvane/korvane.ini"), "/home/u/.config/korvane/keys.txt");
  EXPECT_EQ(KeyTablePath(""), "");
}

TEST(KeyTableTest, AUsersFileReplacesTheDefaultTable) {
  const std::string path = ::testing::TempDir() + "korvane-keys-test.txt";
  {
    std::ofstream file(path);
    file << "F5 GoTo\nPgUp Code\n";
  }
  std::string error;
  const KeyTable table = LoadKeyTable(path, &error);
  // The file is removed before the checks, so it is gone whatever they report.
  std::remove(path.c_str());
  EXPECT_TRUE(error.empty());
  EXPECT_EQ(table.CommandFor("F5"), kCmdGoTo);
  EXPECT_EQ(table.CommandFor("G"), 0u);
  // The reserved PgUp line is an error inside the table, not a load error. The file's entries
  // replace the defaults, so G has no binding.
  EXPECT_EQ(table.Errors().size(), 1u);
}

}  // namespace
}  // namespace kv
