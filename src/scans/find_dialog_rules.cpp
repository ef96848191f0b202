// Find dialog rules: flags to controls, enabled states, controls to flags.
#include "scans/find_dialog_rules.h"

#include "scans/find_flags.h"

namespace kv {

namespace {

// Clears the four boxes that only line mode uses.
void ClearLineBoxes(FindControls& c) {
  c.codeLines = false;
  c.dataLines = false;
  c.comments = false;
  c.matchCase = false;
}

// A document with a decoder keeps the sections it was given; a data file searches data sections
// only and, in line mode, data lines only.
void ApplyDataFile(FindControls& c, const FindDialogContext& context) {
  if (context.hasDecoder) return;
  c.codeSections = false;
  c.dataSections = true;
  if (c.mode == kFindModeLine) {
    c.codeLines = false;
    c.dataLines = true;
  }
}

}  // namespace

FindControls OpenFindControls(std::uint32_t flags, const StringW& pattern, const FindDialogContext& context) {
  FindControls c;
  c.pattern = pattern;
  c.mode = FindMode(flags);
  c.ascii = (flags & kFindAscii) != 0;
  c.unicodeOdd = (flags & kFindUnicodeOdd) != 0;
  c.unicodeEven = (flags & kFindUnicodeEven) != 0;
  c.up = (flags & kFindUp) != 0;
  c.atCurrent = (flags & kFindAtCurrent) != 0;
  // A stored Selection flag counts only while the document has a byte-range selection.
  c.selection = context.hasByteSelection && (flags & kFindSelection) != 0;
  c.codeSections = (flags & kFindCodeSegments) != 0;
  c.dataSections = (flags & kFindDataSegments) != 0;
  // Outside line mode the line-only boxes keep their default false, whatever the flags hold.
  if (c.mode == kFindModeLine) {
    c.codeLines = (flags & kFindCodeLines) != 0;
    c.dataLines = (flags & kFindDataLines) != 0;
    c.comments = (flags & kFindComments) != 0;
    c.matchCase = (flags & kFindMatchCase) != 0;
  }
  // The code page is copied in every mode so that it survives the dialog into the new flags.
  c.oem = (flags & kFindOem) != 0;
  ApplyDataFile(c, context);
  return c;
}

FindControlsEnabled EnabledFindControls(const FindControls& c, const FindDialogContext& context) {
  FindControlsEnabled e;
  const bool lineMode = c.mode == kFindModeLine;
  e.selection = context.hasByteSelection;
  // With Selection ticked the range is the selection, so the start and section choices are
  // disabled; OK then sets both section boxes anyway.
  e.atCurrent = !c.selection;
  e.codeSections = !c.selection && context.hasDecoder;
  e.dataSections = !c.selection && context.hasDecoder;
  e.codeLines = lineMode && context.hasDecoder;
  e.dataLines = lineMode && context.hasDecoder;
  e.comments = lineMode;
  e.matchCase = lineMode;
  return e;
}

void ChooseFindMode(FindControls& controls, std::uint32_t mode) {
  controls.mode = mode;
  if (mode != kFindModeLine) ClearLineBoxes(controls);
}

// The OK rules below change c itself, which the dialog sees afterwards; only an empty pattern
// returns before any change.
bool FindFlagsFromControls(FindControls& c, int slotNumber, std::uint32_t* flags) {
  if (c.pattern.empty()) return false;
  // Example: a hex find with no string choice ticked stores all three choices.
  if (!c.ascii && !c.unicodeOdd && !c.unicodeEven) c.ascii = c.unicodeOdd = c.unicodeEven = true;
  if (c.selection || (!c.codeSections && !c.dataSections)) c.codeSections = c.dataSections = true;
  // This rule holds in every mode, so a hex find also stores the three line flags.
  if (!c.codeLines && !c.dataLines && !c.comments) c.codeLines = c.dataLines = c.comments = true;
  std::uint32_t f = (c.mode & kFindModeMask);
  // WithFindSlot stores any slot number other than 2 as slot 1.
  f = WithFindSlot(f, slotNumber);
  if (c.ascii) f |= kFindAscii;
  if (c.unicodeOdd) f |= kFindUnicodeOdd;
  if (c.unicodeEven) f |= kFindUnicodeEven;
  if (c.up) f |= kFindUp;
  if (c.atCurrent) f |= kFindAtCurrent;
  if (c.selection) f |= kFindSelection;
  if (c.codeSections) f |= kFindCodeSegments;
  if (c.dataSections) f |= kFindDataSegments;
  if (c.codeLines) f |= kFindCodeLines;
  if (c.dataLines) f |= kFindDataLines;
  if (c.comments) f |= kFindComments;
  if (c.oem) f |= kFindOem;
  if (c.matchCase) f |= kFindMatchCase;
  *flags = f;
  return true;
}

}  // namespace kv
