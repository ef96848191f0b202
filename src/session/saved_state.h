// The saved file states in the open flow, for both front ends.
//
// AttachSavedState gives a document that was just opened its StateKeeper
// (state/state_keeper.h) when its file can be saved: the main parser has an
// identifier (a parser without one shows "(no-savefile)" in the start log,
// and its files are never saved) and the choice names a state. The state is
// the file's own in the SaverDir folder (state/state_folder.h), or a file the
// user named; restore says whether a state found there is laid over the
// parse run (the open-file dialog's "Restore saved state", checked by
// default).
//
// Closing follows the document's SaveFileData option: Never removes the
// state, Always keeps it, Ask asks the user (Save keeps, Don't save removes,
// Cancel keeps the document open). A front end asks only when
// CloseAsksAboutState says so, then passes the answer to CloseSavedState.
//
// UserChangeGroup wraps one user command that may change many records (a
// maker over a range) so that the command is one transaction: after a crash
// the state has all of it or none. Interface thread.
#pragma once

#include <optional>
#include <string>

#include "state/state_keeper.h"

namespace kv {

class FileDocument;
class Options;

enum class SaveFileData : std::int32_t { kNever = 0, kAlways = 1, kAsk = 2 };
SaveFileData SaveFileDataOf(const Options& options);

struct StateChoice {
  enum class Where { kNone, kSaverDir, kFile };
  Where where = Where::kSaverDir;
  std::string path;  // kFile: the state's file
  bool restore = true;
};

// The state path choice names for filePath ("" for kNone or when no folder
// can be written; note gets a remark for the log).
std::string StatePathOf(const Options& options, const StateChoice& choice, const std::string& filePath,
                        std::string* note);
// True when a state exists for filePath in the SaverDir folder (the dialog
// then offers to restore it).
bool HasSavedState(const Options& options, const std::string& filePath);

// The keeper of a document just opened (null: not saved, the reason logged
// when it is not the user's choice).
StateKeeper* AttachSavedState(FileDocument& document, const StateChoice& choice);

bool CloseAsksAboutState(const FileDocument& document);
// Ends the state's use before the document closes: Never discards, Always
// keeps, Ask takes answer (kKeep when none is given).
void CloseSavedState(FileDocument& document, std::optional<StateCloseChoice> answer = std::nullopt);
// When the document's activities have ended: saves what they changed.
void SaveStateWhenIdle(FileDocument& document);

class UserChangeGroup {
 public:
  explicit UserChangeGroup(FileDocument& document);
  ~UserChangeGroup();
  UserChangeGroup(const UserChangeGroup&) = delete;
  UserChangeGroup& operator=(const UserChangeGroup&) = delete;

 private:
  StateKeeper* keeper_;
};

}  // namespace kv
