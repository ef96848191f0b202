// The colour theme: 104 colours for the widgets themselves (dialog
// backgrounds, button bars, tab strips, scroll bars, dividers, gutters), read
// by the widgets at paint time. The grey theme is the only one; it is made
// current at start and also gives the option colours their defaults.
#pragma once

#include <cstdint>
#include <deque>

#include "config/property.h"
#include "config/property_section.h"

namespace kv {

class Options;

class BColorTheme : public BPropertySection {
 public:
  static constexpr int kSlotCount = 104;

  // The theme never changes while the program runs, so it is neither
  // cloned nor assigned; both are accepted and do nothing.
  std::unique_ptr<BPropertySection> Clone() const override;
  bool Assign(const BPropertySection& other) override;

  // 0x00BBGGRR; 0 outside the slots.
  std::uint32_t Color(int slot) const;

 protected:
  BColorTheme();
  void Set(int slot, std::uint32_t color);

 private:
  std::deque<PColor> slots_;
};

class ColorThemeGray : public BColorTheme {
 public:
  ColorThemeGray();
};

// The process-wide current theme: the grey theme unless a test sets another.
const BColorTheme& CurrentColorTheme();
void SetCurrentColorTheme(const BColorTheme& theme);

// Copies the theme's slots into the option colours they seed ("UIColors" and
// "CodeColors"); done before the options file is read, so stored colours win.
void CopyThemeToOptionColors(const BColorTheme& theme, Options& options);

}  // namespace kv
