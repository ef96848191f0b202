/*
 * Builds the seven option sections with each property's flags, key, default and range. Each
 * property constructor registers itself with the section passed as *this, and C++ runs member
 * initializers in declaration order. So the order of the members is the order each section keeps
 * its properties in. Internal properties get kInternal, and most of them an empty name.
 */
#include "config/options_sections.h"

namespace kv {
namespace {

constexpr std::int32_t kListed = BProperty::kListed;
// No flag at all: the property is neither listed in the dialog nor stored.
constexpr std::int32_t kInternal = 0;
constexpr std::int32_t kStored = BProperty::kStored;

constexpr std::uint32_t Rgb(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
  return PColor::Rgb(r, g, b);
}

// Items of the status-bar highlight timer list, split at '|'; OptionsUI picks index 5, which is
// the item "5".
constexpr char16_t kHighlightSeconds[] =
    u"None|1|2|3|4|5|6|7|8|9|10|15|20|25|30|45|60|90|120";

}  // namespace

// The default window place is inset from the screen: for 1920 by 1080 it is x 60, y 22, width
// 1800, height 945, not maximized, and a zero screen gives all zeros. ParserDir's "$\" expands to
// the program directory itself.
OptionsGeneral::OptionsGeneral(ScreenSize screen)
    : TPropertySection(u"General", Rgb(255, 0, 0)),
      Reserved1(*this, kInternal, u"", u"0", 0),
      ParserDir(*this, kInternal, u"", u"$\\"),
      WindowPos(*this, kStored, u"WindowPos", screen.width / 32, screen.height / 48,
                screen.width - screen.width / 16, screen.height - screen.height / 8, false),
      LogSizeShift(*this, kInternal, u"", 7, 0, 11),
      Reserved2(*this, kInternal, u"", 8, 0, 32),
      HistorySize(*this, kInternal, u"", 16, 0, 64),
      Reserved3(*this, kInternal, u"", false),
      ParsingPopup(*this, kInternal, u"", true),
      Reserved4(*this, kInternal, u"", true) {}

// PInt takes the value, the minimum and the maximum, e.g. DumpLineBytes is 16 within 4..256; PList
// takes the '|'-separated items and the index of the default item.
OptionsFile::OptionsFile()
    : TPropertySection(u"File", Rgb(255, 24, 24)),
      Reserved1(*this, kInternal, u"", 1, 0, 7),
      Reserved2(*this, kInternal, u"", 1, 0, 7),
      FileShowDumpBytes(*this, kListed, u"FileShowDumpBytes", true),
      DumpLineBytes(*this, kInternal, u"", 16, 4, 256),
      FileShowCommentOnline(*this, kListed, u"FileShowCommentOnline", true),
      DataDecimal(*this, kListed, u"DataDecimal", false),
      DataSigned(*this, kListed, u"DataSigned", false),
      DataOrder(*this, kInternal, u"DataOrder", u"LE|BE", 0),
      StringCodepage(*this, kListed, u"StringCodepage", u"ANSI|OEM|UTF8", 0),
      CodeMakeShift(*this, kInternal, u"", 0, 0, 30),
      StringzMaxLength(*this, kInternal, u"", 4096, 8, 65536) {}

OptionsUI::OptionsUI()
    : TPropertySection(u"UI", Rgb(255, 48, 48)),
      StatusbarHighlightTimer(*this, kListed, u"StatusbarHighlightTimer", kHighlightSeconds, 5),
      Reserved1(*this, kInternal, u"", false),
      FileSidePaneShow(*this, kListed, u"FileSidePaneShow", true),
      FileSidePaneSide(*this, kListed, u"FileSidePaneSide", u"Left|Right", 0),
      FileSidePaneSize(*this, kStored, u"FileSidePaneSize", 28, 0, 80),
      FileLowPaneShow(*this, kListed, u"FileLowPaneShow", true),
      FileLowPaneSize(*this, kStored, u"FileLowPaneSize", 20, 0, 80),
      FileLowPaneSplit(*this, kStored, u"FileLowPaneSplit", 75, 20, 80),
      FileMainPaneSplit(*this, kStored, u"FileMainPaneSplit", 30, 0, 50) {}

// Colors are given as separate red, green and blue values through Rgb; PColor keeps only the low
// 24 bits of the result.
OptionsUIColors::OptionsUIColors()
    : TPropertySection(u"UIColors", Rgb(255, 72, 72)),
      LogBk(*this, kListed, u"LogBk", Rgb(255, 255, 255)),
      LogTxt(*this, kListed, u"LogTxt", Rgb(0, 0, 0)),
      LogSelectLinesBk(*this, kListed, u"LogSelectLinesBk", Rgb(208, 208, 255)),
      LogAccentTxt(*this, kInternal, u"", Rgb(255, 0, 0)),
      DumpBk(*this, kListed, u"DumpBk", Rgb(232, 232, 255)),
      DumpTxt(*this, kListed, u"DumpTxt", Rgb(32, 32, 32)),
      DumpNoVaddress(*this, kListed, u"DumpNoVaddress", Rgb(116, 116, 116)),
      ListBk(*this, kListed, u"ListBk", Rgb(232, 232, 255)),
      ListTxt(*this, kListed, u"ListTxt", Rgb(32, 32, 32)),
      ListInfocus(*this, kListed, u"ListInfocus", Rgb(192, 192, 255)),
      ListOutfocus(*this, kListed, u"ListOutfocus", Rgb(224, 224, 224)),
      StatusbarHighlight(*this, kListed, u"StatusbarHighlight", Rgb(255, 255, 0)),
      DetailsMark(*this, kListed, u"DetailsMark", Rgb(0, 128, 128)) {}

OptionsCodeColors::OptionsCodeColors()
    : TPropertySection(u"CodeColors", Rgb(255, 96, 96)),
      CodeBk(*this, kListed, u"CodeBk", Rgb(232, 232, 255)),
      CodeTxt(*this, kListed, u"CodeTxt", Rgb(32, 32, 32)),
      AddressTxt(*this, kListed, u"AddressTxt", Rgb(43, 145, 175)),
      CommentTxt(*this, kListed, u"CommentTxt", Rgb(128, 128, 128)),
      NameTxt(*this, kListed, u"NameTxt", Rgb(202, 0, 202)),
      MnemonicTxt(*this, kListed, u"MnemonicTxt", Rgb(0, 0, 0)),
      RegisterTxt(*this, kListed, u"RegisterTxt", Rgb(101, 101, 101)),
      NumberTxt(*this, kListed, u"NumberTxt", Rgb(0, 202, 0)),
      MemoryTxt(*this, kListed, u"MemoryTxt", Rgb(0, 0, 202)),
      MarkerMk(*this, kListed, u"MarkerMk", Rgb(255, 255, 0)),
      FoundBk(*this, kListed, u"FoundBk", Rgb(255, 255, 0)),
      SelectLinesBk(*this, kListed, u"SelectLinesBk", Rgb(208, 208, 255)),
      CodeInfocus(*this, kListed, u"CodeInfocus", Rgb(192, 192, 255)),
      CodeOutfocus(*this, kListed, u"CodeOutfocus", Rgb(224, 224, 224)),
      CodeClickAddress(*this, kListed, u"CodeClickAddress", Rgb(255, 0, 0)) {}

// PFont takes face, size, italic and bold in that order. CommentFont is the only listed italic
// one, so its stored text carries the style field ("Consolas,9,1").
OptionsFonts::OptionsFonts()
    : TPropertySection(u"Fonts", Rgb(255, 112, 112)),
      CodeFont(*this, kListed, u"CodeFont", u"Consolas", 9, false, false),
      CommentFont(*this, kListed, u"CommentFont", u"Consolas", 9, true, false),
      DumpFont(*this, kListed, u"DumpFont", u"Consolas", 9, false, false),
      ListFont(*this, kListed, u"ListFont", u"Verdana", 8, false, false),
      Reserved1(*this, kInternal, u"", u"Tahoma", 8, false, false),
      LogFont(*this, kListed, u"LogFont", u"Helv", 9, false, false),
      StatusFont(*this, kInternal, u"", u"Helv", 10, false, false),
      Reserved2(*this, kInternal, u"", u"Helv", 9, false, false) {}

// SaverDir's "$\" prefix makes PDir expand it inside the program directory; SaveFileData defaults
// to index 2, "Ask".
OptionsSaveData::OptionsSaveData()
    : TPropertySection(u"SaveData", Rgb(255, 128, 128)),
      SaverDir(*this, kListed, u"SaverDir", u"$\\Savers"),
      SaveFileData(*this, kListed, u"SaveFileData", u"Never|Always|Ask", 2) {}

}  // namespace kv
