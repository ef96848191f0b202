// Colours and fonts as the widgets paint with them: the theme's slots and the
// option colours (0x00BBGGRR) as QColor, the option fonts and the fixed fonts
// of the program as QFont.
//
// The option fonts name Windows faces ("Consolas", "Courier New", "Helv",
// "MS Sans Serif", "Arial"); Debian ships none of them, so a face that the
// font database does not know falls back by its style hint: the fixed-pitch
// faces to the system's monospaced family, the others to its sans serif.
// Sizes are points, as the options store them. Interface thread.
#pragma once

#include <QColor>
#include <QFont>
#include <cstdint>
#include <string_view>

namespace kv {
class PFont;
}

namespace kv::ui {

inline QColor ToQColor(std::uint32_t bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

// A slot of the current colour theme.
QColor ThemeColor(int slot);

// face at points, with the style hint its name implies.
QFont MakeFont(std::u16string_view face, int points, int weight = 400);
QFont MakeFont(const PFont& font);

// The program's fixed fonts.
enum class FixedFace {
  kFileTabs,      // tab strips of the file window
  kMainTabs,      // tab strip of open files
  kPropertyGrid,  // options dialog
  kStatusBar,
  kFilterEdit,
  kHexEdit,   // hexadecimal edit line
  kFindEdit,  // find dialog fields, comment editor
  kTextWindow,
  kDialog,
};
QFont MakeFixedFont(FixedFace which);

}  // namespace kv::ui
