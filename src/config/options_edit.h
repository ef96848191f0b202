// OptionsEdit: one run of the options dialog over one Options object.
//
// The dialog edits clones of the six sections it shows ("General" is not
// shown), so that leaving it any other way than Apply or save-as-defaults
// changes nothing. Apply copies the clones back into the edited object and
// the application's "General" from the edited object's (the panes may have
// stored their layout there before the dialog opened). Save-as-defaults
// applies the same way and then makes the edited object the application's
// options; writing the file is the caller's (the options file belongs to
// the session). The edited object may be the application's options itself.
// Interface thread.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "config/options.h"

namespace kv {

// How the options dialog ended (its result codes).
enum class OptionsDialogResult : std::int32_t { kApply = 1, kCancel = 2, kSaveDefaults = 6 };

class OptionsEdit {
 public:
  explicit OptionsEdit(Options& edited);
  OptionsEdit(const OptionsEdit&) = delete;
  OptionsEdit& operator=(const OptionsEdit&) = delete;

  // The clones the dialog edits, one per tab, in the order of Options.
  std::vector<BPropertySection*> Clones() const;
  // The most listed properties of any shown section (the dialog's rows).
  int MostRows() const;

  void Apply(Options& application);
  void SaveAsDefaults(Options& application);
  // Apply or save-as-defaults by result; false for Cancel (nothing done).
  bool Finish(OptionsDialogResult result, Options& application);

  Options& Edited() const { return edited_; }

 private:
  Options& edited_;
  std::vector<BPropertySection*> originals_;
  std::vector<std::unique_ptr<BPropertySection>> clones_;
};

}  // namespace kv
