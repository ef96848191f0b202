// The open-file dialog's "Restore saved state": offered only for a file that
// has a state in the SaverDir folder, checked at each refresh, and its choice
// is what the open record hands to the keeper.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "session/open_dialog_model.h"
#include "session/saved_state.h"
#include "session/session.h"

namespace kv {
namespace {

class OpenDialogStateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::path(::testing::TempDir()) / ("korvane-offer-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_ / "parsers");
    std::filesystem::create_directories(folder_ / "savers");
    for (const char* name : {"saved.bin", "fresh.bin"}) {
      std::ofstream(folder_ / name, std::ios::binary) << std::string(256, '\xcc');
    }
    std::string error;
    session_ = std::make_unique<Session>(std::string(), (folder_ / "parsers").string(), &error);
    session_->Options().SaveData.SaverDir.Set(StringW::FromUtf8((folder_ / "savers").string()));
    const std::string state = StatePathOf(session_->Options(), StateChoice{}, Path("saved.bin"), nullptr);
    ASSERT_FALSE(state.empty());
    std::ofstream(state, std::ios::binary) << "a state";
  }
  void TearDown() override {
    session_.reset();
    std::filesystem::remove_all(folder_);
  }
  std::string Path(const char* name) const { return (folder_ / name).string(); }

  std::filesystem::path folder_;
  std::unique_ptr<Session> session_;
};

TEST_F(OpenDialogStateTest, OnlyAFileWithAStateOffersToRestoreIt) {
  OpenDialogModel dialog(session_->Parsers(), session_->Open());
  dialog.Begin();
  dialog.SetFileName(StringW::FromUtf8(Path("saved.bin")));
  // Without the options the dialog looks for no state.
  EXPECT_FALSE(dialog.StateOffered());
  dialog.SetStateOptions(&session_->Options());
  EXPECT_TRUE(dialog.StateOffered());
  EXPECT_TRUE(dialog.RestoreState());

  dialog.SetRestoreState(false);
  dialog.SetFileName(StringW::FromUtf8(Path("fresh.bin")));
  EXPECT_FALSE(dialog.StateOffered());
  // Back to the saved file: checked again, as for any new name.
  dialog.SetFileName(StringW::FromUtf8(Path("saved.bin")));
  EXPECT_TRUE(dialog.StateOffered());
  EXPECT_TRUE(dialog.RestoreState());
  dialog.SetFileName(StringW::FromUtf8(Path("missing.bin")));
  EXPECT_FALSE(dialog.StateOffered());
}

TEST_F(OpenDialogStateTest, TheChoiceReachesTheOpenRecord) {
  struct Row {
    const char* file;
    bool uncheck;
    bool restore;  // expected in the open record
  };
  const Row rows[] = {{"saved.bin", false, true}, {"saved.bin", true, false}, {"fresh.bin", true, true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.file) + (row.uncheck ? " unchecked" : ""));
    session_->Open().restoreState = !row.restore;
    OpenDialogModel dialog(session_->Parsers(), session_->Open());
    dialog.SetStateOptions(&session_->Options());
    dialog.Begin();
    dialog.SetFileName(StringW::FromUtf8(Path(row.file)));
    if (row.uncheck) dialog.SetRestoreState(false);
    ASSERT_TRUE(dialog.Accept());
    EXPECT_EQ(session_->Open().restoreState, row.restore);
  }
}

}  // namespace
}  // namespace kv
