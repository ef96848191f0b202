// Random texts built from the characters that carry meaning in the ini text,
// edited at random: the buffer invariants hold after every step, an edited
// key reads back as written, and no other key changes.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <random>
#include <string>

#include "config/ini_file.h"
#include "foundation/utf8.h"

namespace kv {
namespace {

// The empty name stands for the top section, the lines above the first header.
constexpr std::array<const char16_t*, 4> kSections = {u"", u"S", u"T", u"Long Name"};
constexpr std::array<const char16_t*, 4> kKeys = {u"A", u"b", u"Key", u"Version"};

std::string RandomText(std::mt19937& random) {
  // The pieces mix headers, quotes, escapes, comment signs and both kinds of line end, and spell
  // some names in another case than kSections and kKeys do, so a loaded text can hold case-blind
  // matches, duplicates and broken lines.
  static constexpr const char* kPieces[] = {
      "[", "]", "=", ";", "\"", "\\", "\n", "\n", "\r\n", " ", "\t", "A", "b", "KEY",
      "Version", "S", "T", "s", "Long Name", "[S]\n", "[T]\n", "[long name]\n", "A=", "b = ",
      "key=", "x", "1", "\\\"",
  };
  // Both bounds are inclusive, hence the size minus one.
  std::uniform_int_distribution<int> piece(0, std::size(kPieces) - 1);
  std::uniform_int_distribution<int> count(0, 120);
  std::string text;
  for (int n = count(random); n > 0; --n) text += kPieces[piece(random)];
  return text;
}

using Snapshot = std::map<std::pair<int, int>, std::string>;

// Reads all 16 section and key pairs, so a change anywhere in the grid shows up in the comparison.
Snapshot Read(BInifile& ini) {
  Snapshot values;
  for (int s = 0; s < static_cast<int>(kSections.size()); ++s) {
    for (int k = 0; k < static_cast<int>(kKeys.size()); ++k) {
      values[{s, k}] = ini.GetValue(kSections[s], kKeys[k]);
    }
  }
  return values;
}

TEST(BInifileRandomTest, EditsKeepTheTextConsistent) {
  std::mt19937 random(20260613);
  std::uniform_int_distribution<int> pick(0, 3);
  std::uniform_int_distribution<int> length(0, 12);
  for (int round = 0; round < 1500; ++round) {
    BInifile ini;
    ini.LoadText(RandomText(random));
    for (int step = 0; step < 8; ++step) {
      const int s = pick(random), k = pick(random);
      Snapshot expected = Read(ini);
      // One step in four deletes; the rest set a value.
      const bool remove = pick(random) == 0;
      std::string value;
      // Values use only 'a' to 'd' and are 0 to 12 long, so they may be empty but never hold a
      // sign the reader treats specially.
      for (int n = length(random); n > 0; --n) value.push_back(static_cast<char>('a' + pick(random)));
      ini.SelectSection(kSections[s]);
      const std::string before(ini.Text());
      if (remove) {
        // DeleteKey reports success even for a missing key, so this holds for every pick.
        ASSERT_TRUE(ini.DeleteKey(kKeys[k]));
        // A later duplicate of the key may come forward; only its own line goes.
        expected.erase({s, k});
      } else {
        ASSERT_TRUE(ini.SetValue(kKeys[k], value));
        expected[{s, k}] = value;
      }
      const std::string_view text = ini.Text();
      // The buffer is made of whole blocks, is larger than the text, and holds a zero right after
      // it.
      ASSERT_EQ(ini.Capacity() % BInifile::kGrowth, 0u);
      ASSERT_LT(text.size(), ini.Capacity());
      ASSERT_EQ(text.data()[text.size()], '\0');
      Snapshot actual = Read(ini);
      // The removed pair is dropped from both snapshots, so the other 15 values must match
      // exactly.
      if (remove) actual.erase({s, k});
      ASSERT_EQ(actual, expected) << "text before:\n" << before << "\ntext after:\n" << text;
    }
  }
}

TEST(BInifileRandomTest, NumberFormsNeverReadOutsideTheText) {
  std::mt19937 random(7);
  static constexpr char kAlphabet[] = "()-+, 0123456789\t";
  // Minus two: one for the inclusive bound and one for the string's closing zero.
  std::uniform_int_distribution<int> pick(0, sizeof kAlphabet - 2);
  std::uniform_int_distribution<int> length(0, 24);
  int accepted = 0;
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    for (int n = length(random); n > 0; --n) text.push_back(kAlphabet[pick(random)]);
    std::int32_t values[5];
    std::uint32_t color = 0;
    accepted += ParseIniNumbers(text, 0, 0, values, 5);
    accepted += ParseIniColor(text, color);
    std::int32_t single = 0;
    accepted += ParseIniInt(text, single);
  }
  // The boolean results are summed here; a total above zero shows that some random texts do parse.
  EXPECT_GT(accepted, 0);
}

}  // namespace
}  // namespace kv
