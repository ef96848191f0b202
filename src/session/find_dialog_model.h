// FindDialogModel: the Find dialog of one document from opening to OK, so
// that the window only mirrors controls. It opens with the Find command's
// defaults (FindState::CommandDefaults over what the listing knows), keeps
// the controls and the chosen slot, and applies the dialog's rules
// (find_dialog_rules.h) as the user clicks: Selection and the mode change
// what is enabled, a history entry brings back its text and every flag. OK
// applies the OK rules and starts the find through the find state, in the
// chosen slot. The slot state texts and the two Cancel buttons read and
// write the slots' result lists directly, so a Cancel takes effect at once.
//
// FindContextOf turns the listing cursor into what the Find command needs:
// the highlight word, a byte selection as its two ends, the cursor address
// and the address of the cursor's line.
//
// Interface thread only (the history and the find state's parameters belong
// to it); the result lists lock themselves.
#pragma once

#include <cstdint>

#include "foundation/strings.h"
#include "scans/find_dialog_rules.h"
#include "scans/find_state.h"
#include "session/command_states.h"

namespace kv {

class FileDocument;

FindContext FindContextOf(const ListingCursor& cursor, const StringW& highlight);

// The line find's pattern language in a few lines: the pattern box's tool tip
// in line mode.
inline constexpr char16_t kFindPatternHelp[] =
    u"? - any single character\n* - arbitrary number of any characters (0 or more)\n{ABC} - A, B, or C\n"
    u"{A-C} - A, B, or C\n{!ABC} - any single character except A, B, and C\n(exp1|exp2) - exp1 or exp2\n"
    u"! - anything but ...\n^ - begin/end of line";

class FindDialogModel {
 public:
  // The dialog over document's find state; Valid() is false when the
  // document has none.
  FindDialogModel(FileDocument& document, const FindContext& context);

  bool Valid() const { return finds_ != nullptr; }
  const FindControls& Controls() const { return controls_; }
  const FindDialogContext& DialogContext() const { return dialogContext_; }
  FindControlsEnabled Enabled() const { return EnabledFindControls(controls_, dialogContext_); }
  // The slot the find goes to: 1 (Find1) or 2 (Find2).
  int Slot() const { return slot_; }
  void SetSlot(int slotNumber) { slot_ = slotNumber == 2 ? 2 : 1; }

  void SetPattern(const StringW& pattern) { controls_.pattern = pattern; }
  // A mode button: other modes than line find clear the line-only boxes; a
  // data file's line find searches data lines.
  void ChooseMode(std::uint32_t mode);
  // One of the check boxes (a member of FindControls that is a box).
  void SetBox(bool FindControls::* box, bool on);

  // The history, most recent first.
  std::int32_t HistoryCount() const;
  StringW HistoryText(std::int32_t index) const;
  // Choosing entry index: its text and its flags (mode, options, slot) into
  // the controls, under the rules of opening. False outside the history.
  bool ChooseHistory(std::int32_t index);

  // OK: the OK rules and the flags; false when the pattern is empty (the
  // dialog stays open, the controls as they were).
  bool Accept(std::uint32_t* flags);
  // After Accept: the find in the chosen slot; false when none started.
  bool Start(std::uint32_t flags);

  // The state text beside a slot's button (slotIndex 0 or 1).
  StringW SlotStateText(int slotIndex) const;
  bool SlotRunning(int slotIndex) const;
  // A slot's Cancel: its find stops at its next check of the flag.
  void CancelSlot(int slotIndex);

 private:
  FindState* finds_;
  FindContext context_;
  FindDialogContext dialogContext_;
  FindControls controls_;
  int slot_ = 1;
};

}  // namespace kv
