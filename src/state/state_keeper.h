// StateKeeper: keeps a document's saved state as the document changes.
//
// Made by the open flow (open_state.h) for a document whose main parser has
// an identifier, with the state's path and whether the user wants a saved
// state restored. While the parse run works, a thread of the keeper's reads
// a state to restore into memory (state_folder.h: PrefetchState). Nothing
// else happens until the parse run ends ready (OnParseReady, interface
// thread):
// - a second document of the same file finds the state in use (a lock held
//   by the first keeper, also across processes) and saves nothing;
// - a state that cannot be read is refused, set aside and replaced by a new
//   one; so is one made of another version of the file or with other open
//   parameters: the user's work is never overwritten;
// - a state to restore is read whole and checked before anything of it is
//   used, then laid over the parse run's markup with its changes replayed; a
//   touched file's content is hashed on another thread during the read;
//   the document is flagged restored when the state holds the scans' results
//   (otherwise the scans run as after any parse);
// - otherwise the parse run's markup is saved as the snapshot.
// The keeper then listens to the markup. A change made on the interface
// thread (the user's) is written at once, in a transaction of its own or of
// the open group (BeginGroup/EndGroup: one user command that changes many
// records); a change on another thread (the scans) only marks the state
// stale, and SaveIfStale - when the activities have ended - writes the
// snapshot again. A write that fails turns saving off with one log line.
//
// The hash of the file's whole content (file_identity.h) is made with the
// first snapshot for a file up to kSyncHashBytes; a larger one is hashed on a
// thread of the keeper's, so the document is shown at once, and the hash is
// written when it is done and the keeper next writes (a snapshot, a change,
// the close, which waits for it when the state is kept). A keeper destroyed
// without a close stops the thread: its state then has no content hash, and
// a later open with another modification time does not apply it.
//
// Closing follows SaveFileData: Never removes the state, Always keeps it (the
// snapshot written when stale); Ask is the front end's question, whose
// answer comes as Keep or Discard.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "document/document_services.h"
#include "document/markup_journal.h"
#include "state/file_state.h"

namespace kv {

class FileDocument;

enum class StateCloseChoice { kKeep, kDiscard };

class StateKeeper final : public DocumentSavedState, public MarkupJournal {
 public:
  static constexpr std::int64_t kSyncHashBytes = 64 << 20;

  StateKeeper(FileDocument& document, std::string path, bool restore);
  ~StateKeeper() override;

  void OnParseReady() override;
  void OnMarkupChange(const MarkupChange& change) override;

  void BeginGroup();
  void EndGroup();
  // Writes the snapshot when a change from another thread came since the
  // last one, or the scans' results were never saved (interface thread,
  // when no activity runs).
  void SaveIfStale();
  // Ends the state's use: the snapshot is written when stale (kKeep) or the
  // state removed (kDiscard); the keeper then saves nothing more.
  void Close(StateCloseChoice choice);

  const std::string& Path() const { return path_; }
  // True while changes are being saved.
  bool Saving() const { return state_ != nullptr; }
  bool Restored() const { return restored_; }
  // Committed user changes since the document opened (for the kill test's
  // child and the command line's report).
  std::int64_t WrittenChanges() const { return written_; }

  static StateKeeper* Of(const FileDocument& document);

 private:
  bool TakeOwnership();
  void ReleaseOwnership();
  // Opens the state, setting a refused one aside; null when none can be used.
  std::unique_ptr<FileState> OpenState();
  // Why a state is set aside ("refused", "stale", "other") and the message.
  struct Refusal {
    std::string why;
    std::string message;
  };
  // Lays the state over the document; false with the refusal filled when
  // it is to be set aside (the caller closes it first).
  bool TryRestore(FileState& state, Refusal* refusal);
  void WriteSnapshot();
  StateHeader HeaderNow();
  StateParameters ParametersNow() const;
  void SetAsideAndLog(const std::string& why, const std::string& message, bool userChoice = false);
  void Fail(const std::string& what, const std::exception& error);
  // Starts the content hash of a large file on its thread (once).
  void StartContentHash();
  // Writes the content hash once the thread has made it.
  void WriteContentHashWhenMade();
  void StopContentHash();
  void StopPrefetch();

  FileDocument& document_;
  std::string path_;
  bool restore_;
  std::thread::id owner_ = std::this_thread::get_id();
  int lockFd_ = -1;
  std::unique_ptr<FileState> state_;
  std::atomic<bool> stale_{false};
  bool scansSaved_ = false;
  bool restored_ = false;
  bool closed_ = false;
  std::int32_t groupDepth_ = 0;
  std::int64_t written_ = 0;
  FileIdentity identity_;
  std::thread hasher_;
  std::atomic<bool> stopHash_{false};
  std::atomic<std::uint64_t> hashed_{0};
  bool hashWritten_ = false;
  // Reads the state into memory while the parse run works (restore only).
  std::thread prefetcher_;
  std::atomic<bool> stopPrefetch_{false};
};

}  // namespace kv
