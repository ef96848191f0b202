// The Find dialog's rules, as functions the dialog calls: which controls a
// set of flags checks, which controls are enabled, and the flags that the
// controls give on OK.
//
// Controls (resource 1008): pattern box; mode Line find / Hex dump / String;
// Ascii / Unicode at odd / Unicode at even addresses; Up / Down; Start at
// current; Selection; Code section(s) / Data section(s); Code / Data /
// Comments lines; Match case; Find1 / Find2 (the slot of the find).
//
// Opening: the controls take the flags (the line-only boxes Code, Data,
// Comments and Match case only in line mode); without a byte-range selection
// Selection is cleared; for a document without a decoder (a data file) Code
// section(s) and Code are cleared and Data section(s) and Data checked. The
// enabled state follows the controls: Selection needs a byte-range selection;
// ticking it disables Start at current and both section boxes; a data file
// disables the four code/data boxes; the line-only boxes are enabled in line
// mode only, and choosing another mode clears them. OK: with none of the
// three string choices all three are set; with Selection ticked or neither
// section box both section boxes are set; with none of Code, Data and
// Comments all three are set; an empty pattern keeps the dialog open.
#pragma once

#include <cstdint>

#include "foundation/strings.h"

namespace kv {

struct FindControls {
  StringW pattern;
  std::uint32_t mode = 0;  // 0 line find, 1 hex dump, 2 string
  bool ascii = false;
  bool unicodeOdd = false;
  bool unicodeEven = false;
  bool up = false;
  bool atCurrent = false;
  bool selection = false;
  bool codeSections = false;
  bool dataSections = false;
  bool codeLines = false;
  bool dataLines = false;
  bool comments = false;
  bool matchCase = false;
  // Not a control: the document's string code page, kept with the flags.
  bool oem = false;
};

struct FindControlsEnabled {
  bool atCurrent = true;
  bool selection = true;
  bool codeSections = true;
  bool dataSections = true;
  bool codeLines = true;
  bool dataLines = true;
  bool comments = true;
  bool matchCase = true;
};

struct FindDialogContext {
  bool hasDecoder = true;
  bool hasByteSelection = false;
};

// The controls of a dialog opened with flags and pattern.
FindControls OpenFindControls(std::uint32_t flags, const StringW& pattern, const FindDialogContext& context);
// Which controls are enabled for the controls as they are now.
FindControlsEnabled EnabledFindControls(const FindControls& controls, const FindDialogContext& context);
// A mode button was chosen: other modes than line find clear the line-only boxes.
void ChooseFindMode(FindControls& controls, std::uint32_t mode);
// OK with slot 1 or 2: applies the OK rules to controls and returns the
// flags; false (controls unchanged) when the pattern is empty.
bool FindFlagsFromControls(FindControls& controls, int slotNumber, std::uint32_t* flags);

}  // namespace kv
