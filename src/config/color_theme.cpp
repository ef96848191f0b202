/*
 * Holds the grey theme as a compile-time table of 104 packed colours, one per slot, and loads it
 * into the theme's slots when a ColorThemeGray is built. CurrentColorTheme returns the theme last
 * passed to SetCurrentColorTheme, or else a grey theme made on its first call.
 * CopyThemeToOptionColors reads 28 chosen slots through Color and writes them into the option
 * colours, so the option defaults follow whichever theme it is given.
 */
#include "config/color_theme.h"

#include <array>

#include "config/options.h"

namespace kv {
namespace {

// Kept constexpr so that the grey table below is built at compile time.
constexpr std::uint32_t Rgb(std::uint32_t r, std::uint32_t g, std::uint32_t b) { return PColor::Rgb(r, g, b); }

// The grey theme, slot by slot.
constexpr std::array<std::uint32_t, BColorTheme::kSlotCount> kGray = {
    Rgb(240, 240, 240), Rgb(240, 240, 240), Rgb(160, 160, 160), Rgb(255, 255, 255),  // 0-3
    Rgb(0, 0, 0),       Rgb(0, 0, 0),       Rgb(0, 122, 204),   Rgb(8, 8, 8),        // 4-7
    Rgb(32, 32, 32),    Rgb(80, 80, 80),    Rgb(232, 232, 232), Rgb(80, 80, 80),     // 8-11
    Rgb(255, 255, 255), Rgb(160, 160, 160), Rgb(255, 255, 255), Rgb(0, 0, 0),        // 12-15
    Rgb(51, 153, 255),  Rgb(64, 64, 64),    Rgb(240, 240, 240), Rgb(255, 255, 255),  // 16-19
    Rgb(160, 160, 160), Rgb(0, 0, 0),       Rgb(240, 240, 240), Rgb(0, 0, 0),        // 20-23
    Rgb(32, 32, 32),    Rgb(255, 0, 0),     Rgb(27, 81, 224),   Rgb(0, 128, 192),    // 24-27
    Rgb(240, 240, 240), Rgb(255, 0, 0),     Rgb(224, 224, 244), Rgb(224, 224, 224),  // 28-31
    Rgb(0, 0, 0),       Rgb(172, 172, 172), Rgb(0, 0, 0),       Rgb(0, 0, 0),        // 32-35
    Rgb(172, 172, 172), Rgb(0, 0, 0),       Rgb(200, 200, 200), Rgb(96, 96, 96),     // 36-39
    Rgb(255, 255, 255), Rgb(0, 0, 0),       Rgb(255, 255, 128), Rgb(0, 0, 0),        // 40-43
    Rgb(255, 0, 0),     Rgb(0, 0, 128),     Rgb(224, 0, 0),     Rgb(0, 0, 128),      // 44-47
    Rgb(128, 128, 128), Rgb(0, 0, 0),       Rgb(196, 196, 196), Rgb(172, 172, 172),  // 48-51
    Rgb(0, 0, 0),       Rgb(96, 96, 96),    Rgb(0, 0, 0),       Rgb(128, 128, 128),  // 52-55
    Rgb(255, 255, 255), Rgb(255, 255, 224), Rgb(0, 0, 0),       Rgb(255, 255, 255),  // 56-59
    Rgb(255, 255, 255), Rgb(0, 0, 0),       Rgb(208, 208, 255), Rgb(255, 0, 0),      // 60-63
    Rgb(12, 132, 222),  Rgb(136, 204, 254), Rgb(232, 232, 255), Rgb(32, 32, 32),     // 64-67
    Rgb(116, 116, 116), Rgb(232, 232, 255), Rgb(32, 32, 32),    Rgb(224, 224, 224),  // 68-71
    Rgb(0, 0, 0),       Rgb(160, 160, 160), Rgb(255, 255, 255), Rgb(128, 128, 128),  // 72-75
    Rgb(192, 192, 192), Rgb(192, 192, 255), Rgb(224, 224, 224), Rgb(232, 232, 255),  // 76-79
    Rgb(32, 32, 32),    Rgb(64, 64, 64),    Rgb(208, 208, 255), Rgb(192, 192, 255),  // 80-83
    Rgb(224, 224, 224), Rgb(255, 255, 0),   Rgb(0, 128, 128),   Rgb(255, 255, 0),    // 84-87
    Rgb(255, 255, 0),   Rgb(208, 208, 255), Rgb(232, 232, 255), Rgb(32, 32, 32),     // 88-91
    Rgb(224, 224, 244), Rgb(43, 145, 175),  Rgb(128, 128, 128), Rgb(202, 0, 202),    // 92-95
    Rgb(0, 0, 0),       Rgb(101, 101, 101), Rgb(0, 202, 0),     Rgb(0, 0, 202),      // 96-99
    Rgb(192, 192, 255), Rgb(224, 224, 224), Rgb(255, 0, 0),     Rgb(128, 128, 128),  // 100-103
};

// Null until SetCurrentColorTheme is called; it only points at the caller's theme and owns
// nothing.
const BColorTheme* current = nullptr;

}  // namespace

// Starts every slot at colour 0 under the section name "ColorTheme". Growing a deque at its end
// leaves earlier slots at their addresses.
BColorTheme::BColorTheme() : BPropertySection(u"ColorTheme", 0) {
  for (int slot = 0; slot < kSlotCount; ++slot) slots_.emplace_back(*this, 0, u"", 0);
}

std::unique_ptr<BPropertySection> BColorTheme::Clone() const { return nullptr; }

bool BColorTheme::Assign(const BPropertySection&) { return true; }

// Out-of-range slots give 0, not an error: Color(-1) and Color(104) both return 0.
std::uint32_t BColorTheme::Color(int slot) const {
  if (slot < 0 || slot >= kSlotCount) return 0;
  return slots_[static_cast<std::size_t>(slot)].Color();
}

// No range check here: slot must lie in 0 to kSlotCount - 1.
void BColorTheme::Set(int slot, std::uint32_t color) { slots_[static_cast<std::size_t>(slot)].Set(color); }

ColorThemeGray::ColorThemeGray() {
  // kGray has exactly kSlotCount entries, so slot k takes entry k, for example slot 6 gets Rgb(0,
  // 122, 204).
  for (int slot = 0; slot < kSlotCount; ++slot) Set(slot, kGray[static_cast<std::size_t>(slot)]);
}

const BColorTheme& CurrentColorTheme() {
  // Built once, on the first call, and kept for the rest of the process; it is the fallback
  // whenever no theme has been set.
  static const ColorThemeGray gray;
  return current != nullptr ? *current : gray;
}

// Only the address is stored, so the theme must outlive every later call to CurrentColorTheme.
void SetCurrentColorTheme(const BColorTheme& theme) { current = &theme; }

void CopyThemeToOptionColors(const BColorTheme& theme, Options& options) {
  struct Seed {
    PColor* option;
    int slot;
  };
  OptionsUIColors& ui = options.UIColors;
  OptionsCodeColors& code = options.CodeColors;
  // Slots are not in order, and some slots seed no option at all. For the grey theme, ListBk takes
  // slot 69, which is Rgb(232, 232, 255).
  const Seed seeds[] = {
      {&ui.LogBk, 60},           {&ui.LogTxt, 61},          {&ui.LogSelectLinesBk, 62},
      {&ui.LogAccentTxt, 63},    {&ui.DumpBk, 66},          {&ui.DumpTxt, 67},
      {&ui.DumpNoVaddress, 68},  {&ui.ListBk, 69},          {&ui.ListTxt, 70},
      {&ui.ListInfocus, 77},     {&ui.ListOutfocus, 78},    {&ui.StatusbarHighlight, 85},
      {&ui.DetailsMark, 86},     {&code.CodeBk, 90},        {&code.CodeTxt, 91},
      {&code.AddressTxt, 93},    {&code.CommentTxt, 94},    {&code.NameTxt, 95},
      {&code.MnemonicTxt, 96},   {&code.RegisterTxt, 97},   {&code.NumberTxt, 98},
      {&code.MemoryTxt, 99},     {&code.MarkerMk, 87},      {&code.FoundBk, 88},
      {&code.SelectLinesBk, 89}, {&code.CodeInfocus, 100},  {&code.CodeOutfocus, 101},
      {&code.CodeClickAddress, 102},
  };
  // Each option is overwritten with its slot's colour; a slot outside the theme would give 0.
  for (const Seed& seed : seeds) seed.option->Set(theme.Color(seed.slot));
}

}  // namespace kv
