/*
 * Checks how each property kind parses its stored ini text, renders its Text, writes itself back,
 * and copies between sections. Read cases build a fresh BInifile and Sample, find the property by
 * its key through Properties(), call Read and compare the Text afterwards. Write cases show that
 * Properties() follows declaration order, that empty texts remove keys, and that a window position
 * samples an attached main window through a fake BMainWindowPlacement. Directory properties are
 * expanded against a given program folder, and against ProgramDirectory() for a live section.
 */
#include "config/property.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "config/ini_file.h"
#include "config/property_section.h"
#include "foundation/utf8.h"
#include "platform/program_path.h"

namespace kv {
namespace {

constexpr std::int32_t kListed = BProperty::kListed;

// Properties with the keys, ranges and items of the real options, each set
// away from its default before a read, so that a read that keeps the value
// and one that returns to the default can be told apart.
class Sample : public TPropertySection<Sample> {
 public:
  Sample() : TPropertySection(u"Sample", 0) {
    ShowDump.Set(false);
    // Index 3 of Timer's items is "3", because "None" takes index 0.
    Timer.SetIndex(3);
    LineBytes.Set(20);
    // With both style flags set the Text carries style field 3, as in "Consolas,9,3".
    Font.Set(u"Consolas", 9, true, true);
  }

  PBool ShowDump{*this, kListed, u"FileShowDumpBytes", true};
  // Nineteen items with default index 5; later checks rely on index 18 being "120".
  PList Timer{*this, kListed, u"StatusbarHighlightTimer",
              u"None|1|2|3|4|5|6|7|8|9|10|15|20|25|30|45|60|90|120", 5};
  PInt LineBytes{*this, kListed, u"DumpLineBytes", 16, 4, 256};
  PFont Font{*this, kListed, u"CodeFont", u"Consolas", 9, false, false};
  // Rgb(1,2,3) is written as "(1,2,3)" and is the value a refused read must keep.
  PColor Color{*this, kListed, u"CodeBk", PColor::Rgb(1, 2, 3)};
  PString Text{*this, kListed, u"Title", u"old"};
  // x, y, width, height and the maximized flag, written as "1,2,3,4,0".
  PWindowPos Window{*this, kListed, u"Window", 1, 2, 3, 4, false};
};

// Converts to UTF-8 for comparison with the narrow keys and expected texts.
std::string Utf8(const StringW& text) { return Utf16ToUtf8(text); }

TEST(PropertyTest, ReadTakesOnlyValuesThatFit) {
  struct Case {
    const char* key;
    std::optional<std::string> stored;  // none: the key is missing
    bool read;
    const char* text;  // Text() afterwards
  };
  // Bool reads differ from the rest: an unknown word such as "yes" or a missing key returns false
  // and resets to the default, while refused list, int, font and string reads keep the value set
  // in Sample. Stored ints take a leading number and ignore trailing text, so "64 bytes" reads 64,
  // where typed entry refuses "12a". Font reads need a positive size, and the face is cut to 31
  // characters, as "A very long face name that goes" shows.
  const Case cases[] = {
      {"FileShowDumpBytes", "yes", false, "enable"},  // the default, not the old value
      {"FileShowDumpBytes", std::nullopt, false, "enable"},
      {"FileShowDumpBytes", "disable", true, "disable"},
      {"FileShowDumpBytes", "true", true, "enable"},
      {"StatusbarHighlightTimer", "7", true, "7"},
      {"StatusbarHighlightTimer", "11", false, "3"},
      {"StatusbarHighlightTimer", "none", false, "3"},  // items compare with case
      {"StatusbarHighlightTimer", "None", true, "None"},
      {"DumpLineBytes", "-5", false, "20"},
      {"DumpLineBytes", "300", false, "20"},
      {"DumpLineBytes", "256", true, "256"},
      {"DumpLineBytes", "3", false, "20"},
      {"DumpLineBytes", "64 bytes", true, "64"},
      {"CodeFont", "Arial,0", false, "Consolas,9,3"},
      {"CodeFont", "Arial", false, "Consolas,9,3"},
      {"CodeFont", "Arial,10,3", true, "Arial,10,3"},
      {"CodeFont", "Arial,10,1", true, "Arial,10,1"},
      {"CodeFont", "Arial,10", true, "Arial,10"},  // no style field clears both
      {"CodeFont", "Courier New,-2", false, "Consolas,9,3"},
      {"CodeFont", "A very long face name that goes on and on,12", true,
       "A very long face name that goes,12"},
      {"Title", "", false, "old"},
      {"Title", "new title", true, "new title"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + "=" + c.stored.value_or("<missing>"));
    BInifile ini;
    // A missing key loads empty text, so the section is absent as well.
    ini.LoadText(c.stored ? "[Sample]\n" + std::string(c.key) + "=" + *c.stored + "\n" : "");
    Sample sample;
    BProperty* property = nullptr;
    // Keys are unique in Sample, so the last match is the only one.
    for (BProperty* p : sample.Properties()) {
      if (Utf8(p->Name()) == c.key) property = p;
    }
    ASSERT_NE(property, nullptr);
    EXPECT_EQ(property->Read(ini, u"Sample"), c.read);
    EXPECT_EQ(Utf8(property->Text()), c.text);
  }
}

TEST(PropertyTest, ColorAndWindowPositionReadWholeFormsOnly) {
  struct Case {
    const char* color;
    const char* window;
    bool read;
  };
  // A colour needs three components within a byte each, so 300 fails; a window needs exactly five
  // fields, so four or six fail.
  const Case cases[] = {
      {"(10,20,30)", "5,6,700,800,1", true},
      {"(10,20)", "5,6,700,800", false},
      {"(10,20,300)", "5,6,700,800,1,0", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.color);
    BInifile ini;
    ini.LoadText(std::string("[Sample]\nCodeBk=") + c.color + "\nWindow=" + c.window + "\n");
    Sample sample;
    EXPECT_EQ(sample.Color.Read(ini, u"Sample"), c.read);
    EXPECT_EQ(sample.Window.Read(ini, u"Sample"), c.read);
    // On a refused read both keep the values from construction.
    EXPECT_EQ(sample.Color.Color(), c.read ? PColor::Rgb(10, 20, 30) : PColor::Rgb(1, 2, 3));
    EXPECT_EQ(sample.Window.Width(), c.read ? 700 : 3);
    // Maximized comes from a fifth field of 1; the refused cases stay false as constructed.
    EXPECT_EQ(sample.Window.Maximized(), c.read);
  }
}

TEST(PropertyTest, TextsOfTheKinds) {
  Sample sample;
  EXPECT_EQ(Utf8(sample.ShowDump.Text()), "disable");
  EXPECT_EQ(Utf8(sample.LineBytes.Text()), "20");
  EXPECT_EQ(Utf8(sample.Timer.Text()), "3");
  // Index 19 is one past the last of the 19 items.
  sample.Timer.SetIndex(19);
  EXPECT_EQ(Utf8(sample.Timer.Text()), "") << "index past the items";
  sample.Timer.SetIndex(-1);
  EXPECT_EQ(Utf8(sample.Timer.Text()), "");
  // Colours and window positions show empty text, though Write still stores them.
  EXPECT_EQ(Utf8(sample.Color.Text()), "");
  EXPECT_EQ(Utf8(sample.Window.Text()), "");
  EXPECT_EQ(Utf8(sample.Font.Text()), "Consolas,9,3");
  sample.Font.Set(u"Helv", 10, false, true);
  EXPECT_EQ(Utf8(sample.Font.Text()), "Helv,10,2");
  // Size 0 is refused with false and leaves the size at 10.
  EXPECT_FALSE(sample.Font.Set(u"Helv", 0, false, false));
  EXPECT_EQ(sample.Font.Size(), 10);
  EXPECT_EQ(sample.Timer.ItemCount(), 19);
  EXPECT_EQ(sample.Timer.Find(u"120"), 18);
  // Find matches whole items, so "12" does not find "120".
  EXPECT_EQ(sample.Timer.Find(u"12"), -1);
}

TEST(PropertyTest, WritesDeleteKeysOfEmptyTexts) {
  BInifile ini;
  // Reset leaves only the "Version=1" line that the expected text starts with.
  ini.Reset();
  Sample sample;
  ini.SelectSection(u"Sample");
  // Keys appear in Properties() order, which is declaration order.
  for (BProperty* p : sample.Properties()) ASSERT_TRUE(p->Write(ini, u"Sample"));
  EXPECT_EQ(ini.Text(),
            "Version=1\n\n[Sample]\n"
            "FileShowDumpBytes=disable\nStatusbarHighlightTimer=3\nDumpLineBytes=20\n"
            "CodeFont=Consolas,9,3\nCodeBk=(1,2,3)\nTitle=old\nWindow=1,2,3,4,0\n");
  // Index 40 lies past the items, so Timer's Text is empty.
  sample.Timer.SetIndex(40);
  sample.Text.Set(u"");
  EXPECT_TRUE(sample.Timer.Write(ini, u"Sample"));
  EXPECT_TRUE(sample.Text.Write(ini, u"Sample"));
  // Writing an empty text deletes the key and still returns true; GetValue then answers with empty
  // text.
  EXPECT_EQ(ini.GetValue(u"Sample", u"StatusbarHighlightTimer"), "");
  EXPECT_EQ(ini.Text().find("Title"), std::string_view::npos);
  EXPECT_EQ(ini.Text().find("StatusbarHighlightTimer"), std::string_view::npos);
}

// Reports a fixed rectangle 100,50,800,600 and a maximized flag that each case sets.
class FakeMainWindow : public BMainWindowPlacement {
 public:
  bool IsMaximized() const override { return maximized; }
  void Rectangle(std::int32_t& x, std::int32_t& y, std::int32_t& width,
                 std::int32_t& height) const override {
    x = 100;
    y = 50;
    width = 800;
    height = 600;
  }
  bool maximized = false;
};

TEST(PropertyTest, WindowPositionWriteSamplesTheMainWindow) {
  struct Case {
    bool attached;
    bool maximized;
    const char* stored;
  };
  // Only an attached window that is not maximized replaces the stored rectangle.
  const Case cases[] = {
      {false, false, "1,2,3,4,0"},    // no window: the stored values
      {true, false, "100,50,800,600,0"},
      {true, true, "1,2,3,4,1"},  // maximized keeps the rectangle to restore to
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    FakeMainWindow window;
    window.maximized = c.maximized;
    Sample sample;
    // Without SetWindow the property has no window to sample.
    if (c.attached) sample.Window.SetWindow(&window);
    BInifile ini;
    ini.Reset();
    ASSERT_TRUE(sample.Window.Write(ini, u"Sample"));
    EXPECT_EQ(ini.GetValue(u"Sample", u"Window"), c.stored);
  }
}

TEST(PropertyTest, DirectoryExpansion) {
  struct Case {
    const char16_t* value;
    const char16_t* program;
    const char16_t* expanded;
  };
  // A leading "$\" or "$/" stands for the program folder, which gains a trailing slash when it
  // lacks one; "$" without a separator stays literal; each result here ends in '/', and an empty
  // value becomes "./". With no program folder known the rest stays relative instead of starting
  // at '/'.
  const Case cases[] = {
      {u"$\\", u"/opt/korvane/", u"/opt/korvane/"},
      {u"$\\Savers", u"/opt/korvane/", u"/opt/korvane/Savers/"},
      {u"$/Savers/", u"/opt/korvane/", u"/opt/korvane/Savers/"},
      {u"$\\Savers", u"/opt/korvane", u"/opt/korvane/Savers/"},
      {u"/data/parsers", u"/opt/korvane/", u"/data/parsers/"},
      {u"$Savers", u"/opt/korvane/", u"$Savers/"},
      {u"$\\Savers", u"", u"Savers/"},  // program folder unknown: not the root
      {u"", u"/opt/korvane/", u"./"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf16ToUtf8(c.value));
    EXPECT_EQ(Utf8(PDir::Expand(c.value, c.program)), Utf16ToUtf8(c.expanded));
  }

  class Dirs : public TPropertySection<Dirs> {
   public:
    Dirs() : TPropertySection(u"Dirs", 0) {}
    PDir Parsers{*this, kListed, u"ParserDir", u"$\\"};
  } dirs;
  // ProgramDirectory must end in a separator, since Expanded of "$\" equals it exactly.
  const std::string program = ProgramDirectory();
  ASSERT_FALSE(program.empty());
  EXPECT_EQ(Utf8(dirs.Parsers.Expanded()), program);
  EXPECT_EQ(Utf8(dirs.Parsers.Text()), "$\\") << "the text is the value as entered";
  BInifile ini;
  ini.LoadText("[Dirs]\nParserDir=$/plugins\n");
  // Read expands the new value at once, so Expanded reflects "$/plugins".
  ASSERT_TRUE(dirs.Parsers.Read(ini, u"Dirs"));
  EXPECT_EQ(Utf8(dirs.Parsers.Expanded()), program + "plugins/");
}

TEST(PropertyTest, CloneAndAssignCopyEveryProperty) {
  Sample sample;
  sample.ShowDump.Set(true);
  sample.Timer.SetIndex(11);
  sample.LineBytes.Set(128);
  sample.Font.Set(u"Arial", 12, false, true);
  sample.Color.Set(PColor::Rgb(9, 8, 7));
  sample.Text.Set(u"copied");
  sample.Window.Set(-8, -8, 640, 480, true);

  // Clone returns the base type; the cast checks that it built a Sample.
  const std::unique_ptr<BPropertySection> clone = sample.Clone();
  auto* copy = dynamic_cast<Sample*>(clone.get());
  ASSERT_NE(copy, nullptr);
  ASSERT_EQ(copy->Properties().size(), sample.Properties().size());
  // The copy's Properties() points at the copy's own members, not at the original's.
  EXPECT_EQ(copy->Properties()[0], &copy->ShowDump) << "the clone lists its own members";
  BInifile a, b;
  a.Reset();
  b.Reset();
  // Writing both lists in the same order into two fresh files compares all seven values at once.
  for (std::size_t i = 0; i < sample.Properties().size(); ++i) {
    sample.Properties()[i]->Write(a, u"Sample");
    copy->Properties()[i]->Write(b, u"Sample");
  }
  EXPECT_EQ(a.Text(), b.Text());

  class Other : public TPropertySection<Other> {
   public:
    Other() : TPropertySection(u"Other", 0) {}
    PBool Flag{*this, kListed, u"Flag", false};
  } other;
  // Sections of different types refuse Assign as a whole.
  EXPECT_FALSE(sample.Assign(other));
  EXPECT_TRUE(sample.ShowDump.Assign(other.Flag)) << "same kind, any section";
  // Flag was false, so ShowDump, set true above, now reads false.
  EXPECT_FALSE(sample.ShowDump.Value());
  EXPECT_EQ(Utf8(sample.ShowDump.Name()), "Flag") << "the name is copied with the value";
  EXPECT_FALSE(sample.LineBytes.Assign(other.Flag)) << "kinds must match";
  // The refused Assign leaves 128 in place.
  EXPECT_EQ(sample.LineBytes.Value(), 128);
}

}  // namespace
}  // namespace kv
