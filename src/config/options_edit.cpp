/*
 * Runs one session of the options dialog. The constructor clones six sections of the edited
 * Options, the dialog changes only those clones, and Finish either copies them back (Apply,
 * save-as-defaults) or drops them (Cancel). General is never cloned; Apply copies it from the
 * edited object into the application's.
 */
#include "config/options_edit.h"

#include <algorithm>

#include "config/property_edit.h"

namespace kv {

OptionsEdit::OptionsEdit(Options& edited)
    : edited_(edited),
      originals_{&edited.File, &edited.UI, &edited.UIColors, &edited.CodeColors, &edited.Fonts, &edited.SaveData} {
  for (const BPropertySection* section : originals_) clones_.push_back(section->Clone());
}

std::vector<BPropertySection*> OptionsEdit::Clones() const {
  std::vector<BPropertySection*> clones;
  for (const auto& clone : clones_) clones.push_back(clone.get());
  return clones;
}

int OptionsEdit::MostRows() const {
  int most = 0;
  for (const auto& clone : clones_) most = std::max(most, static_cast<int>(ListedProperties(*clone).size()));
  return most;
}

void OptionsEdit::Apply(Options& application) {
  // originals_ and clones_ were filled in the same order, so index i pairs each section with its
  // own clone.
  for (std::size_t i = 0; i < originals_.size(); ++i) originals_[i]->Assign(*clones_[i]);
  if (&application != &edited_) application.General.Assign(edited_.General);
}

void OptionsEdit::SaveAsDefaults(Options& application) {
  Apply(application);
  application.Assign(edited_);
}

bool OptionsEdit::Finish(OptionsDialogResult result, Options& application) {
  switch (result) {
    case OptionsDialogResult::kApply:
      Apply(application);
      return true;
    case OptionsDialogResult::kSaveDefaults:
      SaveAsDefaults(application);
      return true;
    case OptionsDialogResult::kCancel:
      break;
  }
  // Cancel, and any value outside the enum, changes nothing.
  return false;
}

}  // namespace kv
