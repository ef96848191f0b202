// The seven sections of the options, with every property, default, range
// and item list, in construction order (which is the order of the ini text
// and of the options dialog).
//
// Members are named after their ini key, or after the name the program uses
// for an internal property; internal properties that nothing uses yet are
// ReservedN, kept so that every section has its full, stable layout.
// Properties with the Listed flag are shown and stored. The main window's
// place (General "WindowPos") and the pane sizes (UI "FileSidePaneSize",
// "FileLowPaneSize", "FileLowPaneSplit", "FileMainPaneSplit") are not shown
// but carry the Stored flag, so that the window and the panes come back as the
// user left them. The other internal properties are neither shown nor stored;
// "DataOrder" carries a name but is one of them: it belongs to one document.
#pragma once

#include <cstdint>

#include "config/property.h"
#include "config/property_section.h"

namespace kv {

// The primary screen's size, from which the main window's default place is
// computed. Zero when unknown (a copy that is assigned at once).
struct ScreenSize {
  std::int32_t width = 0;
  std::int32_t height = 0;
};

class OptionsGeneral : public TPropertySection<OptionsGeneral> {
 public:
  explicit OptionsGeneral(ScreenSize screen = {});

  PList Reserved1;
  PDir ParserDir;
  PWindowPos WindowPos;
  PInt LogSizeShift;
  PInt Reserved2;
  PInt HistorySize;
  PBool Reserved3;
  PBool ParsingPopup;
  PBool Reserved4;
};

class OptionsFile : public TPropertySection<OptionsFile> {
 public:
  OptionsFile();

  PInt Reserved1;
  PInt Reserved2;
  PBool FileShowDumpBytes;
  PInt DumpLineBytes;
  PBool FileShowCommentOnline;
  PBool DataDecimal;
  PBool DataSigned;
  PList DataOrder;
  PList StringCodepage;
  PInt CodeMakeShift;
  PInt StringzMaxLength;
};

class OptionsUI : public TPropertySection<OptionsUI> {
 public:
  OptionsUI();

  PList StatusbarHighlightTimer;
  PBool Reserved1;
  PBool FileSidePaneShow;
  PList FileSidePaneSide;
  PInt FileSidePaneSize;
  PBool FileLowPaneShow;
  PInt FileLowPaneSize;
  PInt FileLowPaneSplit;
  PInt FileMainPaneSplit;
};

class OptionsUIColors : public TPropertySection<OptionsUIColors> {
 public:
  OptionsUIColors();

  PColor LogBk;
  PColor LogTxt;
  PColor LogSelectLinesBk;
  PColor LogAccentTxt;
  PColor DumpBk;
  PColor DumpTxt;
  PColor DumpNoVaddress;
  PColor ListBk;
  PColor ListTxt;
  PColor ListInfocus;
  PColor ListOutfocus;
  PColor StatusbarHighlight;
  PColor DetailsMark;
};

class OptionsCodeColors : public TPropertySection<OptionsCodeColors> {
 public:
  OptionsCodeColors();

  PColor CodeBk;
  PColor CodeTxt;
  PColor AddressTxt;
  PColor CommentTxt;
  PColor NameTxt;
  PColor MnemonicTxt;
  PColor RegisterTxt;
  PColor NumberTxt;
  PColor MemoryTxt;
  PColor MarkerMk;
  PColor FoundBk;
  PColor SelectLinesBk;
  PColor CodeInfocus;
  PColor CodeOutfocus;
  PColor CodeClickAddress;
};

class OptionsFonts : public TPropertySection<OptionsFonts> {
 public:
  OptionsFonts();

  PFont CodeFont;
  PFont CommentFont;
  PFont DumpFont;
  PFont ListFont;
  PFont Reserved1;
  PFont LogFont;
  PFont StatusFont;
  PFont Reserved2;
};

class OptionsSaveData : public TPropertySection<OptionsSaveData> {
 public:
  OptionsSaveData();

  PDir SaverDir;
  PList SaveFileData;
};

}  // namespace kv
