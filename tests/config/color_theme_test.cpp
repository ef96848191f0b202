/*
 * Tests the gray colour theme and how it feeds the option colours. The tests check its fixed slot
 * colours and how slots out of range read, and that seeding option colours from the theme gives
 * the options' own defaults. They also check that colours loaded from an ini file override the
 * seed, and that the theme is never cloned or changed by Assign.
 */
#include "config/color_theme.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "config/options.h"
#include "foundation/utf8.h"

namespace kv {
namespace {

constexpr std::uint32_t Rgb(std::uint32_t r, std::uint32_t g, std::uint32_t b) { return PColor::Rgb(r, g, b); }

// Keeps only the PColor properties of a section, in property order, so two sections compare as
// plain vectors; other property kinds are skipped.
std::vector<std::uint32_t> ColorsOf(const BPropertySection& section) {
  std::vector<std::uint32_t> colors;
  for (const BProperty* property : section.Properties()) {
    if (auto* color = dynamic_cast<const PColor*>(property)) colors.push_back(color->Color());
  }
  return colors;
}

TEST(ColorTheme, GraySlotsThatWidgetsPaintWith) {
  const BColorTheme& theme = CurrentColorTheme();
  struct Case {
    int slot;
    std::uint32_t color;
  };
  const Case cases[] = {
      {0, Rgb(240, 240, 240)},  {5, Rgb(0, 0, 0)},        {14, Rgb(255, 255, 255)},
      {17, Rgb(64, 64, 64)},    {25, Rgb(255, 0, 0)},     {26, Rgb(27, 81, 224)},
      {27, Rgb(0, 128, 192)},   {31, Rgb(224, 224, 224)}, {48, Rgb(128, 128, 128)},
      {65, Rgb(136, 204, 254)}, {81, Rgb(64, 64, 64)},    {92, Rgb(224, 224, 244)},
      {103, Rgb(128, 128, 128)},
  };
  for (const Case& c : cases) EXPECT_EQ(theme.Color(c.slot), c.color) << "slot " << c.slot;
  // A slot below zero or equal to kSlotCount falls outside the table and reads as 0.
  EXPECT_EQ(theme.Color(-1), 0u);
  EXPECT_EQ(theme.Color(BColorTheme::kSlotCount), 0u);
  EXPECT_EQ(theme.Properties().size(), static_cast<std::size_t>(BColorTheme::kSlotCount));
  EXPECT_EQ(theme.Name(), u"ColorTheme");
}

// The option colours' own defaults and the theme they are seeded from must
// never drift apart: a fresh option set equals one seeded from the theme
// after every colour was spoiled.
TEST(ColorTheme, SeedsTheOptionColoursWithTheirDefaults) {
  AppOptions defaults(ScreenSize{1920, 1080});
  AppOptions seeded(ScreenSize{1920, 1080});
  // Every colour of the seeded set is first spoiled to (1,2,3), so any slot the copy misses would
  // differ from the defaults.
  for (BPropertySection* section : {static_cast<BPropertySection*>(&seeded.UIColors),
                                    static_cast<BPropertySection*>(&seeded.CodeColors)}) {
    for (BProperty* property : section->Properties()) {
      if (auto* color = dynamic_cast<PColor*>(property)) color->Set(Rgb(1, 2, 3));
    }
  }
  CopyThemeToOptionColors(CurrentColorTheme(), seeded);
  EXPECT_EQ(ColorsOf(seeded.UIColors), ColorsOf(defaults.UIColors));
  EXPECT_EQ(ColorsOf(seeded.CodeColors), ColorsOf(defaults.CodeColors));
  EXPECT_EQ(seeded.CodeColors.CodeBk.Color(), Rgb(232, 232, 255));
  EXPECT_EQ(seeded.CodeColors.AddressTxt.Color(), Rgb(43, 145, 175));
}

TEST(ColorTheme, StoredColoursWinOverTheSeed) {
  const auto path = std::filesystem::temp_directory_path() / "korvane_color_theme_test.ini";
  {
    std::ofstream out(path);
    out << "[CodeColors]\nCodeBk=(255,0,0)\n";
  }
  AppOptions options(ScreenSize{1920, 1080});
  // Seeding comes before loading: the file sets only CodeBk, so CodeBk becomes (255,0,0) while
  // AddressTxt keeps the seeded (43,145,175).
  CopyThemeToOptionColors(CurrentColorTheme(), options);
  std::string error;
  ASSERT_NE(options.Load(path.string(), &error), OptionsLoad::kFailed) << error;
  // The file is removed after loading and before the checks, so a failed expectation does not
  // leave it behind.
  std::filesystem::remove(path);
  EXPECT_EQ(options.CodeColors.CodeBk.Color(), Rgb(255, 0, 0));
  EXPECT_EQ(options.CodeColors.AddressTxt.Color(), Rgb(43, 145, 175));
}

TEST(ColorTheme, IsNeitherClonedNorChangedByAssign) {
  ColorThemeGray a;
  ColorThemeGray b;
  // Clone gives null and Assign reports success, yet slot 0 keeps its gray (240,240,240).
  EXPECT_EQ(a.Clone(), nullptr);
  EXPECT_TRUE(a.Assign(b));
  EXPECT_EQ(a.Color(0), Rgb(240, 240, 240));
}

}  // namespace
}  // namespace kv
