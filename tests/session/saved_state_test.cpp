// The saved states in the open flow: which documents get one, where states
// live when the program's folder cannot be written, and what closing does
// under each SaveFileData choice.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "session/saved_state.h"
#include "state/state_fixture.h"
#include "state/state_folder.h"

namespace kv::state_test {
namespace {

// stat succeeds for a file or a folder, so this is true for either.
bool Exists(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0;
}

TEST(SavedState, AParserWithoutIdentifierSavesNothing) {
  test_support::TempFile file("/tmp/kvsaved-XXXXXX", FileBytes());
  OpenedDocument opened(file.Path(), "");
  // The test parser 'Idle' has no identifier, so no state is attached and the log says why.
  EXPECT_EQ(AttachSavedState(opened.Doc(), StateChoice{}), nullptr);
  EXPECT_EQ(opened.Doc().SavedState(), nullptr);
  EXPECT_NE(opened.LogText().find("The parser 'Idle' has no identifier (no-savefile): the file's state is not saved."),
            std::string::npos)
      << opened.LogText();
  // No state asked for: nothing said either.
  OpenedDocument unasked(file.Path(), "");
  // Where::kNone asks for no state, so the result is null and the log has no no-savefile line.
  EXPECT_EQ(AttachSavedState(unasked.Doc(), StateChoice{StateChoice::Where::kNone, {}, true}), nullptr);
  EXPECT_EQ(unasked.LogText().find("no-savefile"), std::string::npos);
}

TEST(SavedState, StatesGoToTheUsersDataFolderWhenSaverDirCannotBeWritten) {
  TempFolder data;
  // The value is copied, because setenv may invalidate the pointer getenv returned; it is restored
  // at the end.
  const char* old = std::getenv("XDG_DATA_HOME");
  const std::string saved = old != nullptr ? old : "";
  setenv("XDG_DATA_HOME", data.Path().c_str(), 1);
  Options options;
  struct Row {
    std::u16string saverDir;
    std::string folder;  // expected
    bool note;
  };
  const std::u16string own = StringW::FromUtf8(data.Path() + "own/deeper");
  // A saver folder that can be written is created and used as given, with a trailing slash. The
  // one under /proc cannot be written, so states go to the data home's korvane/Savers/ and a note
  // is returned.
  const Row rows[] = {
      {own, data.Path() + "own/deeper/", false},
      {u"/proc/korvane-no-such-folder", data.Path() + "korvane/Savers/", true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(StringW(row.saverDir).ToUtf8());
    options.SaveData.SaverDir.Set(row.saverDir);
    std::string note;
    EXPECT_EQ(StateFolder(options, &note), row.folder);
    EXPECT_EQ(!note.empty(), row.note) << note;
    EXPECT_TRUE(Exists(row.folder));
    // The state path is the folder, the file's name, a dash, 16 characters and ".kvstate". For
    // example, "prog.exe-" adds 9 and ".kvstate" adds 8.
    const std::string path = StatePathOf(options, StateChoice{}, "/some/where/prog.exe", nullptr);
    EXPECT_EQ(path.rfind(row.folder + "prog.exe-", 0), 0u) << path;
    EXPECT_EQ(path.size(), row.folder.size() + std::string("prog.exe-").size() + 16 + std::string(".kvstate").size());
  }
  // Two files of one name in two folders keep apart.
  EXPECT_NE(StatePathFor("/s/", "/a/prog.exe"), StatePathFor("/s/", "/b/prog.exe"));
  // Only EXPECTs come before this point, so the environment is always restored.
  if (old != nullptr) setenv("XDG_DATA_HOME", saved.c_str(), 1);
  else unsetenv("XDG_DATA_HOME");
}

TEST(SavedState, ClosingFollowsSaveFileData) {
  struct Row {
    std::int32_t saveFileData;  // Never, Always, Ask
    std::optional<StateCloseChoice> answer;
    bool asks;
    bool kept;
  };
  // Index 0 never keeps and never asks. Index 1 always keeps without asking. Index 2 asks, and the
  // answer decides.
  const Row rows[] = {
      {0, std::nullopt, false, false},
      {1, std::nullopt, false, true},
      {2, StateCloseChoice::kKeep, true, true},
      {2, StateCloseChoice::kDiscard, true, false},
  };
  test_support::TempFile file("/tmp/kvsaved-XXXXXX", FileBytes());
  for (const Row& row : rows) {
    SCOPED_TRACE(row.saveFileData);
    TempFolder folder;
    const std::string state = folder.Path() + "file.kvstate";
    {
      OpenedDocument opened(file.Path(), state);
      opened.Doc().GetOptions().SaveData.SaveFileData.SetIndex(row.saveFileData);
      // This name was added before CloseSavedState, so a kept state must hold it.
      opened.Doc().Names().AddName(0x401020, u"helper");
      EXPECT_EQ(CloseAsksAboutState(opened.Doc()), row.asks);
      CloseSavedState(opened.Doc(), row.answer);
      // Closed: later changes are not saved.
      opened.Doc().Names().AddName(0x401030, u"late");
      // The name added after CloseSavedState, and this Close, must leave no trace in the saved
      // file.
      opened.Doc().Close();
    }
    // Once the scope has ended, the state file exists only for the rows that keep it.
    EXPECT_EQ(Exists(state), row.kept);
    if (row.kept) {
      OpenedDocument again(file.Path(), state);
      EXPECT_EQ(again.Doc().Names().AddressOfName(u"helper"), 0x401020);
      EXPECT_EQ(again.Doc().Names().AddressOfName(u"late"), kNoAddress);
    }
  }
}

}  // namespace
}  // namespace kv::state_test
