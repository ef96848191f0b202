/*
 * Backs the Find dialog with a model holding the controls, the slot and the context captured at
 * opening. It reads the defaults and the history from the document's find state and hands the
 * accepted pattern back to it. The constructor fills the controls from the command's defaults, and
 * the mode, box and history calls then edit them. Accept turns the controls into flags, and Start
 * launches the find with the saved context. Calls that need the find state return empty or false
 * without one.
 */
#include "session/find_dialog_model.h"

#include "document/file_document.h"
#include "scans/find_flags.h"

namespace kv {

FindContext FindContextOf(const ListingCursor& cursor, const StringW& highlight) {
  FindContext context;
  context.highlight = highlight;
  context.hasByteSelection = cursor.SelectionValid();
  if (context.hasByteSelection) {
    context.selectionLow = cursor.selectionStart;
    // The high end is inclusive: a selection starting at 0x100 of length 4 gives low 0x100 and
    // high 0x103.
    context.selectionHigh = cursor.selectionStart + cursor.selectionLength - 1;
  }
  context.cursorAddress = cursor.address;
  context.cursorLineAddress = cursor.line.address;
  return context;
}

FindDialogModel::FindDialogModel(FileDocument& document, const FindContext& context)
    : finds_(FindState::Of(document)), context_(context) {
  dialogContext_.hasDecoder = document.Decoder() != nullptr;
  dialogContext_.hasByteSelection = context.hasByteSelection;
  // Without a find state the controls keep their defaults and the slot stays 1.
  if (finds_ == nullptr) return;
  StringW pattern;
  std::uint32_t flags = 0;
  finds_->CommandDefaults(context_, &pattern, &flags);
  controls_ = OpenFindControls(flags, pattern, dialogContext_);
  // The dialog opens on the slot that the default flags name.
  slot_ = FindSlotNumber(flags);
}

void FindDialogModel::ChooseMode(std::uint32_t mode) {
  // Read before ChooseFindMode overwrites the mode, so only a switch into line mode resets the
  // line boxes.
  const bool wasLine = controls_.mode == kFindModeLine;
  ChooseFindMode(controls_, mode);
  // Back in line mode a data file has only data lines to search; its disabled
  // boxes must say so rather than stay cleared by the other mode.
  if (mode == kFindModeLine && !wasLine && !dialogContext_.hasDecoder) {
    controls_.codeLines = false;
    controls_.dataLines = true;
  }
}

void FindDialogModel::SetBox(bool FindControls::* box, bool on) {
  const FindControlsEnabled enabled = Enabled();
  // The window mirrors the enabled states; a box it could not click stays.
  if (box == &FindControls::selection && !enabled.selection) return;
  if (box == &FindControls::atCurrent && !enabled.atCurrent) return;
  if (box == &FindControls::codeSections && !enabled.codeSections) return;
  if (box == &FindControls::dataSections && !enabled.dataSections) return;
  if (box == &FindControls::codeLines && !enabled.codeLines) return;
  if (box == &FindControls::dataLines && !enabled.dataLines) return;
  if (box == &FindControls::comments && !enabled.comments) return;
  if (box == &FindControls::matchCase && !enabled.matchCase) return;
  controls_.*box = on;
}

std::int32_t FindDialogModel::HistoryCount() const { return finds_ == nullptr ? 0 : finds_->History().Count(); }

StringW FindDialogModel::HistoryText(std::int32_t index) const {
  if (index < 0 || index >= HistoryCount()) return {};
  return finds_->History().At(index);
}

bool FindDialogModel::ChooseHistory(std::int32_t index) {
  if (index < 0 || index >= HistoryCount()) return false;
  const std::uint32_t flags = finds_->History().FlagsAt(index);
  // The code page is the document's today, whatever it was for the entry.
  const std::uint32_t today = (flags & ~kFindOem) | (controls_.oem ? kFindOem : 0);
  controls_ = OpenFindControls(today, HistoryText(index), dialogContext_);
  // The slot comes from the entry's own flags.
  slot_ = FindSlotNumber(flags);
  return true;
}

bool FindDialogModel::Accept(std::uint32_t* flags) {
  return finds_ != nullptr && FindFlagsFromControls(controls_, slot_, flags);
}

bool FindDialogModel::Start(std::uint32_t flags) {
  return finds_ != nullptr && finds_->StartFind(controls_.pattern, flags, context_);
}

StringW FindDialogModel::SlotStateText(int slotIndex) const {
  if (finds_ == nullptr) return {};
  const FindResult& result = finds_->Result(slotIndex);
  // A running find shows only its progress text, whatever its count so far.
  if (result.Running() > 0) return u"running...";
  const int count = result.Count();
  // A slot that was never used (no pattern, no hits) shows nothing.
  if (result.Pattern().empty() && count == 0) return {};
  StringW text;
  if (result.Canceled()) {
    text.Format(u"canceled, %d found", count);
  } else {
    text.Format(u"%d found", count);
  }
  return text;
}

bool FindDialogModel::SlotRunning(int slotIndex) const {
  return finds_ != nullptr && finds_->SlotRunning(slotIndex);
}

void FindDialogModel::CancelSlot(int slotIndex) {
  if (finds_ != nullptr) finds_->CancelSlot(slotIndex);
}

}  // namespace kv
