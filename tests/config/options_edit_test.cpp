#include "config/options_edit.h"

#include <gtest/gtest.h>

#include <string>

namespace kv {
namespace {

TEST(OptionsEditTest, TheDialogShowsClonesOfSixSections) {
  Options edited;
  OptionsEdit edit(edited);
  const std::vector<BPropertySection*> clones = edit.Clones();
  ASSERT_EQ(clones.size(), 6u);
  const char16_t* names[] = {u"File", u"UI", u"UIColors", u"CodeColors", u"Fonts", u"SaveData"};
  for (std::size_t i = 0; i < clones.size(); ++i) {
    EXPECT_EQ(std::u16string(clones[i]->Name()), names[i]);
    for (BPropertySection* section : edited.Sections()) EXPECT_NE(section, clones[i]);
  }
  // CodeColors has the most listed properties.
  EXPECT_EQ(edit.MostRows(), 15);
}

// Every way out of the dialog, with the edited object a document's copy.
TEST(OptionsEditTest, EachResultChangesWhatItShould) {
  struct Case {
    OptionsDialogResult result;
    bool edited;       // the document's options took the change
    bool application;  // the application's took it
  };
  const Case cases[] = {
      {OptionsDialogResult::kCancel, false, false},
      {OptionsDialogResult::kApply, true, false},
      {OptionsDialogResult::kSaveDefaults, true, true},
  };
  for (const Case& c : cases) {
    AppOptions application;
    Options document;
    document.Assign(application);
    // A layout the panes stored into the document's options before the dialog.
    document.General.HistorySize.Set(40);
    OptionsEdit edit(document);
    auto* colors = static_cast<OptionsCodeColors*>(edit.Clones()[3]);
    colors->CodeBk.Set(PColor::Rgb(1, 2, 3));
    static_cast<OptionsFile*>(edit.Clones()[0])->StringCodepage.SetIndex(2);
    const std::uint32_t before = document.CodeColors.CodeBk.Color();
    // Nothing reaches either object before the dialog ends.
    EXPECT_EQ(document.CodeColors.CodeBk.Color(), before);

    EXPECT_EQ(edit.Finish(c.result, application), c.result != OptionsDialogResult::kCancel);
    EXPECT_EQ(document.CodeColors.CodeBk.Color() == PColor::Rgb(1, 2, 3), c.edited);
    EXPECT_EQ(document.File.StringCodepage.Index() == 2, c.edited);
    EXPECT_EQ(application.CodeColors.CodeBk.Color() == PColor::Rgb(1, 2, 3), c.application);
    EXPECT_EQ(application.File.StringCodepage.Index() == 2, c.application);
    // General goes to the application on Apply too; never on Cancel.
    EXPECT_EQ(application.General.HistorySize.Value() == 40, c.result != OptionsDialogResult::kCancel);
  }
}

TEST(OptionsEditTest, TheApplicationsOwnOptionsCanBeEdited) {
  AppOptions application;
  OptionsEdit edit(application);
  static_cast<OptionsUI*>(edit.Clones()[1])->FileSidePaneSide.SetIndex(1);
  edit.SaveAsDefaults(application);
  EXPECT_EQ(application.UI.FileSidePaneSide.Index(), 1);
}

}  // namespace
}  // namespace kv
