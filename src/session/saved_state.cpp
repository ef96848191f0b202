/*
 * Connects a document's open and close to its StateKeeper. SaveFileDataOf turns the option's list
 * index into the Never, Always or Ask mode that CloseAsksAboutState and CloseSavedState branch on.
 * StatePathOf works out where a state lives, and AttachSavedState uses that path to give a
 * document its keeper. Every later helper finds the keeper through StateKeeper::Of and does
 * nothing when the document has none.
 */
#include "session/saved_state.h"

#include <sys/stat.h>

#include "document/file_document.h"
#include "foundation/path_text.h"
#include "parsers/file_parser.h"
#include "state/state_folder.h"

namespace kv {

SaveFileData SaveFileDataOf(const Options& options) {
  const std::int32_t index = options.SaveData.SaveFileData.Index();
  // Index 0 is Never and 1 is Always; any other index, including one out of range, reads as Ask.
  return index == 0 ? SaveFileData::kNever : index == 1 ? SaveFileData::kAlways : SaveFileData::kAsk;
}

std::string StatePathOf(const Options& options, const StateChoice& choice, const std::string& filePath,
                        std::string* note) {
  switch (choice.where) {
    case StateChoice::Where::kNone: return std::string();
    case StateChoice::Where::kFile: return choice.path;
    case StateChoice::Where::kSaverDir: break;
  }
  // Only kSaverDir gets here; an empty folder gives an empty path, which callers take as no state.
  const std::string folder = StateFolder(options, note);
  return folder.empty() ? std::string() : StatePathFor(folder, filePath);
}

bool HasSavedState(const Options& options, const std::string& filePath) {
  const std::string path = StatePathOf(options, StateChoice{}, filePath, nullptr);
  struct stat info {};
  // A failing stat and an existing but empty file both count as no saved state.
  return !path.empty() && stat(path.c_str(), &info) == 0 && info.st_size > 0;
}

StateKeeper* AttachSavedState(FileDocument& document, const StateChoice& choice) {
  if (choice.where == StateChoice::Where::kNone) return nullptr;
  const auto* parser = dynamic_cast<const BFileParser*>(document.MainParser());
  // A parser that is not a BFileParser, or whose Id is 0, cannot have a state; the log shows its
  // title, or an empty one when there is no main parser.
  if (parser == nullptr || parser->Id() == 0) {
    document.Log(u"The parser '%s' has no identifier (no-savefile): the file's state is not saved.",
                 document.MainParser() != nullptr ? document.MainParser()->Title().c_str() : u"");
    return nullptr;
  }
  std::string note;
  const std::string path = StatePathOf(document.GetOptions(), choice, TextToPath(document.FileName()), &note);
  if (!note.empty()) document.Log(u"%s", StringW::FromUtf8(note).c_str());
  if (path.empty()) {
    document.LogError(u"No folder for saved states can be written: the file's state is not saved.");
    return nullptr;
  }
  auto keeper = std::make_unique<StateKeeper>(document, path, choice.restore);
  StateKeeper* made = keeper.get();
  document.SetSavedState(std::move(keeper));
  return made;
}

bool CloseAsksAboutState(const FileDocument& document) {
  const StateKeeper* keeper = StateKeeper::Of(document);
  return keeper != nullptr && keeper->Saving() && SaveFileDataOf(document.GetOptions()) == SaveFileData::kAsk;
}

void CloseSavedState(FileDocument& document, std::optional<StateCloseChoice> answer) {
  StateKeeper* keeper = StateKeeper::Of(document);
  if (keeper == nullptr) return;
  switch (SaveFileDataOf(document.GetOptions())) {
    case SaveFileData::kNever: keeper->Close(StateCloseChoice::kDiscard); return;
    case SaveFileData::kAlways: keeper->Close(StateCloseChoice::kKeep); return;
    // With no answer, Ask keeps the state, so a close that never asked loses nothing.
    case SaveFileData::kAsk: keeper->Close(answer.value_or(StateCloseChoice::kKeep)); return;
  }
}

void SaveStateWhenIdle(FileDocument& document) {
  if (StateKeeper* keeper = StateKeeper::Of(document)) keeper->SaveIfStale();
}

UserChangeGroup::UserChangeGroup(FileDocument& document) : keeper_(StateKeeper::Of(document)) {
  if (keeper_ != nullptr) keeper_->BeginGroup();
}

UserChangeGroup::~UserChangeGroup() {
  if (keeper_ != nullptr) keeper_->EndGroup();
}

}  // namespace kv
