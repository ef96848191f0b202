// FileState: the saved state of one analysed file, an SQLite database in WAL
// mode.
//
// Layout (application id 'KVST', user version 1):
//   meta(key, value)                 the file's identity, the open parameters,
//                                    the document's options, whether the scans
//                                    had finished
//   parts(kind, idx, data)           the snapshot of the markup (state_parts.h)
//   changes(seq, kind, op, address, end_address, value, text, new_text)
//                                    the user's changes since the snapshot
// A snapshot is written in one transaction that also empties the changes; a
// user change is one row in a transaction of its own (or of its group), so a
// process killed at any moment leaves the last snapshot and every change
// whose transaction ended. With synchronous=NORMAL in WAL mode a commit
// survives the process but not a power cut of the next moments.
//
// Opening checks that the file is a database of this program and of a
// version it reads; reading checks every part (state_parts.h) and every
// change row. Any failure is a StateRefused with a message for the user; the
// caller keeps the file aside (state_store.h) and never writes to it.
// One object belongs to one thread.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "document/markup_journal.h"
#include "state/file_identity.h"
#include "state/markup_snapshot.h"

namespace kv {

class SqliteDb;
class SqliteStatement;

class StateRefused : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The open-file dialog's choices the state was made with. A parser is named
// by identifier (what decides) and title (what the user is shown).
struct StateParameters {
  std::uint32_t mainId = 0;
  std::string mainTitle;
  std::uint32_t secondId = 0;
  std::string secondTitle;
  Address base = 0;
  std::int32_t codeSize = 0;
  std::uint32_t flags = 0;
  friend bool operator==(const StateParameters&, const StateParameters&) = default;
};

struct StateHeader {
  std::string fileName;
  FileIdentity identity;
  StateParameters parameters;
  std::string options;  // ini text of the document's options
  bool scansDone = false;
};

class FileState {
 public:
  static constexpr std::int64_t kApplicationId = 0x4B565354;  // "KVST"
  static constexpr std::int64_t kVersion = 1;

  // Opens the state at path, or creates an empty one where there is no file;
  // throws StateRefused.
  explicit FileState(const std::string& path);
  ~FileState();
  FileState(const FileState&) = delete;
  FileState& operator=(const FileState&) = delete;

  const std::string& Path() const { return path_; }
  // True once a snapshot was written.
  bool HasSnapshot();
  StateHeader ReadHeader();
  // The snapshot and the changes after it; throws StateRefused.
  void ReadMarkup(MarkupSnapshot& snapshot, std::vector<StoredChange>& changes);

  // Replaces everything by header and snapshot in one transaction.
  void WriteSnapshot(const StateHeader& header, const MarkupSnapshot& snapshot);
  // Groups the following changes into one transaction until CommitGroup.
  void BeginGroup();
  void CommitGroup();
  bool InGroup() const { return inGroup_; }
  // One change: committed at once outside a group.
  void AppendChange(const MarkupChange& change);
  std::int64_t ChangeCount();
  // Writes the options text alone.
  void WriteOptions(const std::string& options);
  // Writes the hash of the file's whole content alone (made after the
  // snapshot, see state_keeper.h).
  void WriteContentHash(std::uint64_t hash);

 private:
  void CreateSchema();
  void Check();
  void Refuse(const std::string& why) const;

  std::string path_;
  std::unique_ptr<SqliteDb> db_;
  std::unique_ptr<SqliteStatement> insertChange_;
  bool inGroup_ = false;
};

}  // namespace kv
