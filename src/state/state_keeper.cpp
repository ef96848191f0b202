/*
 * Keeps a document's markup in its saved state file and restores it when the file is opened again.
 * The constructor starts reading the state into memory on a background thread. OnParseReady runs
 * after the parse: it takes the owner lock, opens the FileState, tries TryRestore against the
 * file's identity and open parameters or writes a fresh snapshot, and then attaches the keeper as
 * the document's journal. After that OnMarkupChange appends changes, BeginGroup and EndGroup
 * bracket them, and SaveIfStale writes a snapshot when needed. A failed write goes to Fail, which
 * stops all saving.
 */
#include "state/state_keeper.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <future>
#include <system_error>

#include "config/ini_file.h"
#include "document/file_document.h"
#include "foundation/path_text.h"
#include "parsers/file_parser.h"
#include "platform/thread_priority.h"
#include "state/markup_snapshot.h"
#include "state/state_folder.h"

namespace kv {
namespace {

// Options are stored in the header as ini text, one section per options section; ApplyOptionsText
// reads them back and leaves the options as they are when the text is empty.
std::string OptionsText(Options& options) {
  BInifile text;
  text.Reset();
  for (BPropertySection* section : options.Sections()) {
    text.SelectSection(section->Name());
    section->WriteStored(text);
  }
  return std::string(text.Text());
}

void ApplyOptionsText(Options& options, const std::string& saved) {
  if (saved.empty()) return;
  BInifile text;
  text.LoadText(saved);
  for (BPropertySection* section : options.Sections()) section->ReadStored(text);
}

std::uint32_t ParserId(const DocumentParser* parser) {
  const auto* file = dynamic_cast<const BFileParser*>(parser);
  // A parser that is not a BFileParser gets id 0, so any two such parsers compare equal.
  return file != nullptr ? file->Id() : 0;
}

std::string ParserTitle(const DocumentParser* parser) { return parser != nullptr ? parser->Title().ToUtf8() : ""; }

std::string Hex(std::uint64_t value) {
  char text[24];
  std::snprintf(text, sizeof text, "%llX", static_cast<unsigned long long>(value));
  return text;
}

// What differs between the open parameters of a state and of the document,
// or empty.
std::string ParameterDifference(const StateParameters& saved, const StateParameters& now) {
  // The checks run in a fixed order and only the first difference is reported.
  if (saved.mainId != now.mainId) return "it was made with the parser '" + saved.mainTitle + "'";
  if (saved.secondId != now.secondId) {
    return saved.secondId != 0 ? "it was made with the second parser '" + saved.secondTitle + "'"
                               : "it was made without a second parser";
  }
  if (saved.base != now.base) return "it was made with the base address " + Hex(static_cast<std::uint64_t>(saved.base));
  if (saved.codeSize != now.codeSize) return "it was made with the code size " + std::to_string(saved.codeSize);
  if (saved.flags != now.flags) return "it was made with the file flags " + Hex(saved.flags);
  return std::string();
}

// The ContentHash of file, made on a thread of its own (or when asked, if no
// thread can be started).
std::future<std::uint64_t> HashContentAside(const BFileIO& file) {
  try {
    // std::async with launch::async throws system_error when no thread can be started; the
    // deferred form then computes the hash inside get(), on the caller's thread. file is captured
    // by reference and must outlive that get().
    return std::async(std::launch::async, [&file] { return ContentHash(file); });
  } catch (const std::system_error&) {
    return std::async(std::launch::deferred, [&file] { return ContentHash(file); });
  }
}

}  // namespace

StateKeeper::StateKeeper(FileDocument& document, std::string path, bool restore)
    : document_(document), path_(std::move(path)), restore_(restore) {
  // The keeper comes while the parse run works: the state is read into
  // memory meanwhile.
  if (restore_) {
    try {
      // If no thread can be started, nothing is prefetched and SQLite reads the state itself.
      prefetcher_ = std::thread([this] {
        LowerThisThreadToBackground();
        PrefetchState(path_, &stopPrefetch_);
      });
    } catch (const std::system_error&) {
    }
  }
}

StateKeeper::~StateKeeper() {
  // The threads are stopped first because they use this object. The journal is detached before the
  // state closes, so no change reaches a closed state. An open group is committed instead of lost,
  // and ownership is released only after the connection is closed.
  StopPrefetch();
  StopContentHash();
  document_.AttachJournal(nullptr);
  if (state_ != nullptr && state_->InGroup()) {
    try {
      state_->CommitGroup();
    } catch (const std::exception&) {
    }
  }
  state_.reset();
  ReleaseOwnership();
}

StateKeeper* StateKeeper::Of(const FileDocument& document) {
  return dynamic_cast<StateKeeper*>(document.SavedState());
}

bool StateKeeper::TakeOwnership() {
  // Ownership is a flock on a sibling ".owner" file, held as long as lockFd_ stays open. LOCK_NB
  // makes a second document of the same file fail at once rather than wait.
  lockFd_ = open((path_ + ".owner").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (lockFd_ < 0) return false;
  if (flock(lockFd_, LOCK_EX | LOCK_NB) != 0) {
    close(lockFd_);
    lockFd_ = -1;
    return false;
  }
  return true;
}

void StateKeeper::ReleaseOwnership() {
  if (lockFd_ < 0) return;
  flock(lockFd_, LOCK_UN);
  close(lockFd_);
  lockFd_ = -1;
}

void StateKeeper::SetAsideAndLog(const std::string& why, const std::string& message, bool userChoice) {
  std::string error;
  const std::string aside = SetAside(path_, why, &error);
  const std::string where = aside.empty() ? " (it could not be moved aside: " + error + ")" : "; it is kept as " + aside;
  // A state the user chose not to restore is no fault.
  if (userChoice && !aside.empty()) {
    document_.Log(u"%s", StringW::FromUtf8(message + where).c_str());
  } else {
    document_.LogError(u"%s", StringW::FromUtf8(message + where).c_str());
  }
}

std::unique_ptr<FileState> StateKeeper::OpenState() {
  // A refused state is moved aside and the open is tried once more at the same path. If the
  // refused file is still there, the move failed, and the state is left untouched rather than
  // overwritten.
  for (int attempt = 0; attempt < 2; ++attempt) {
    try {
      return std::make_unique<FileState>(path_);
    } catch (const StateRefused& refused) {
      SetAsideAndLog("refused", refused.what());
      if (access(path_.c_str(), F_OK) == 0) return nullptr;  // still there: never written to
    }
  }
  return nullptr;
}

StateParameters StateKeeper::ParametersNow() const {
  StateParameters parameters;
  if (const ParseRecord* record = document_.Record()) {
    parameters.base = record->BaseAddress();
    parameters.codeSize = record->CodeSize();
    parameters.flags = record->Flags();
  }
  parameters.mainId = ParserId(document_.MainParser());
  parameters.mainTitle = ParserTitle(document_.MainParser());
  parameters.secondId = ParserId(document_.SecondParser());
  parameters.secondTitle = ParserTitle(document_.SecondParser());
  return parameters;
}

StateHeader StateKeeper::HeaderNow() {
  StateHeader header;
  header.fileName = document_.FileName().ToUtf8();
  // The whole content is hashed once, with the first snapshot, not at open;
  // a large file on the keeper's thread.
  if (identity_.contentHash == 0 && document_.File() != nullptr) {
    // Files up to kSyncHashBytes are hashed on the spot. Larger ones are hashed by
    // StartContentHash on its own thread, and its result is picked up by a later call or by
    // WriteContentHashWhenMade; until then the header goes out with contentHash 0.
    if (identity_.size <= kSyncHashBytes) {
      identity_.contentHash = ContentHash(*document_.File());
    } else if (const std::uint64_t made = hashed_.load(std::memory_order_acquire); made != 0) {
      identity_.contentHash = made;
    } else {
      StartContentHash();
    }
  }
  header.identity = identity_;
  header.parameters = ParametersNow();
  header.options = OptionsText(document_.GetOptions());
  header.scansDone = scansSaved_;
  return header;
}

void StateKeeper::OnParseReady() {
  // What is left of the read costs less now than SQLite's page by page.
  if (prefetcher_.joinable()) prefetcher_.join();
  // The work runs once per keeper and never after Close.
  if (closed_ || state_ != nullptr || document_.File() == nullptr) return;
  if (!TakeOwnership()) {
    document_.Log(u"The saved state %s is used by another document: this document's changes are not saved.",
                  StringW::FromUtf8(path_).c_str());
    return;
  }
  identity_ = IdentifyFile(*document_.File(), TextToPath(document_.FileName()));
  std::unique_ptr<FileState> state = OpenState();
  if (state == nullptr) {
    document_.LogError(u"The file's state is not saved.");
    return;
  }
  try {
    bool restored = false;
    if (state->HasSnapshot()) {
      if (restore_) {
        Refusal refusal;
        restored = TryRestore(*state, &refusal);
        if (!refusal.why.empty()) {
          // Closed first: a connection left open on a renamed state would
          // later fold and delete the WAL of the new state under the old name.
          state.reset();
          // The state is reopened at path_ after the refused file has been moved aside.
          SetAsideAndLog(refusal.why, refusal.message);
          state = OpenState();
        }
      } else {
        // The user chose to start afresh: the old state is kept, not overwritten.
        state.reset();
        SetAsideAndLog("replaced", "The saved state " + path_ + " was not restored", true);
        state = OpenState();
      }
    }
    if (state == nullptr) return;
    state_ = std::move(state);
    // A restored state keeps its snapshot and change rows; otherwise the current markup becomes
    // the first snapshot. The journal is attached only afterwards, so nothing applied during the
    // restore is journalled.
    if (!restored) WriteSnapshot();
    document_.AttachJournal(this);
  } catch (const std::exception& error) {
    state_.reset();
    document_.LogError(u"The file's state cannot be written: %s", StringW::FromUtf8(error.what()).c_str());
  }
}

bool StateKeeper::TryRestore(FileState& state, Refusal* refusal) {
  StateHeader header;
  try {
    header = state.ReadHeader();
  } catch (const StateRefused& refused) {
    *refusal = {"refused", refused.what()};
    return false;
  }
  const std::string notApplied = "The saved state " + path_ + " is not applied: ";
  std::string why;
  // A touched file is told by its whole content, hashed aside while the
  // state is read: the read is lost only when the file did change.
  std::future<std::uint64_t> content;
  // When NeedsContentHash says the cheaper identity cannot decide, the content hash runs on
  // another thread while the markup is read. Otherwise MatchIdentity decides at once, with 0
  // standing for no content hash.
  if (NeedsContentHash(header.identity, identity_)) {
    content = HashContentAside(*document_.File());
  } else if (MatchIdentity(header.identity, identity_, 0, &why) == IdentityMatch::kChanged) {
    *refusal = {"stale", notApplied + "the file changed since (" + why + ")"};
    return false;
  }
  const std::string difference = ParameterDifference(header.parameters, ParametersNow());
  MarkupSnapshot snapshot;
  std::vector<StoredChange> changes;
  std::string damage;
  // The markup is read only when the open parameters match.
  if (difference.empty()) {
    try {
      state.ReadMarkup(snapshot, changes);
    } catch (const StateRefused& refused) {
      damage = refused.what();
    }
  }
  // The verdicts in their order of weight: another file, other parameters,
  // a damaged state.
  if (content.valid() && MatchIdentity(header.identity, identity_, content.get(), &why) == IdentityMatch::kChanged) {
    *refusal = {"stale", notApplied + "the file changed since (" + why + ")"};
    return false;
  }
  if (!difference.empty()) {
    *refusal = {"other", notApplied + difference};
    return false;
  }
  if (!damage.empty()) {
    *refusal = {"refused", damage};
    return false;
  }
  // The saved hash is taken over, so a later snapshot does not hash the file again; a header saved
  // with 0 leaves it to be hashed later.
  identity_.contentHash = header.identity.contentHash;
  ApplyMarkup(document_, snapshot);
  // The order matters: snapshot first, then the journalled changes in the order they were read,
  // then the options.
  for (const StoredChange& change : changes) ReplayChange(document_, change);
  ApplyOptionsText(document_.GetOptions(), header.options);
  scansSaved_ = header.scansDone;
  restored_ = true;
  if (header.scansDone) document_.SetRestored(true);
  document_.Log(u"The saved state %s is restored (%d changes after its snapshot).", StringW::FromUtf8(path_).c_str(),
                static_cast<int>(changes.size()));
  return true;
}

void StateKeeper::WriteSnapshot() {
  const StateHeader header = HeaderNow();
  const MarkupSnapshot snapshot = CaptureMarkup(document_);
  state_->WriteSnapshot(header, snapshot);
  // When the snapshot went out without a hash, WriteContentHashWhenMade writes it once the hash
  // thread has finished.
  hashWritten_ = header.identity.contentHash != 0;
  // stale_ is cleared only after the write succeeded; a throw leaves it set.
  stale_.store(false, std::memory_order_release);
}

void StateKeeper::StartContentHash() {
  if (hasher_.joinable()) return;
  const BFileIO* file = document_.File();
  // The file object outlives the keeper (the document releases the keeper
  // first), and the destructor joins this thread.
  hasher_ = std::thread([this, file] {
    // stopHash_ lets ContentHash stop early when the keeper stops the thread.
    LowerThisThreadToBackground();
    hashed_.store(ContentHash(*file, &stopHash_), std::memory_order_release);
  });
}

void StateKeeper::WriteContentHashWhenMade() {
  // The hash is not written while a group is open; a later change outside a group, or SaveIfStale,
  // tries again.
  if (hashWritten_ || state_ == nullptr || groupDepth_ > 0) return;
  const std::uint64_t made = hashed_.load(std::memory_order_acquire);
  if (made == 0) return;
  identity_.contentHash = made;
  state_->WriteContentHash(made);
  hashWritten_ = true;
}

void StateKeeper::StopPrefetch() {
  stopPrefetch_.store(true);
  if (prefetcher_.joinable()) prefetcher_.join();
}

void StateKeeper::StopContentHash() {
  stopHash_.store(true);
  if (hasher_.joinable()) hasher_.join();
}

void StateKeeper::Fail(const std::string& what, const std::exception& error) {
  document_.AttachJournal(nullptr);
  state_.reset();
  document_.LogError(u"%s: %s; the file's state is no longer saved.", StringW::FromUtf8(what).c_str(),
                     StringW::FromUtf8(error.what()).c_str());
}

void StateKeeper::OnMarkupChange(const MarkupChange& change) {
  // A change from any thread other than owner_ is not written row by row. It only marks the state
  // stale, and the next SaveIfStale writes a whole snapshot.
  if (std::this_thread::get_id() != owner_) {
    stale_.store(true, std::memory_order_release);
    return;
  }
  if (state_ == nullptr) return;
  try {
    state_->AppendChange(change);
    // written_ counts each change outside a group once, and each whole group once in EndGroup.
    if (groupDepth_ == 0) ++written_;
    WriteContentHashWhenMade();
  } catch (const std::exception& error) {
    Fail("A change cannot be saved", error);
  }
}

void StateKeeper::BeginGroup() {
  // groupDepth_ is counted even without a state; only the outermost BeginGroup opens a group in
  // the state.
  if (groupDepth_++ > 0 || state_ == nullptr) return;
  try {
    state_->BeginGroup();
  } catch (const std::exception& error) {
    Fail("A change cannot be saved", error);
  }
}

void StateKeeper::EndGroup() {
  // An EndGroup at depth 0 does nothing; only the call that brings the depth back to 0 commits.
  if (groupDepth_ == 0 || --groupDepth_ > 0 || state_ == nullptr) return;
  try {
    state_->CommitGroup();
    ++written_;
  } catch (const std::exception& error) {
    Fail("A change cannot be saved", error);
  }
}

void StateKeeper::SaveIfStale() {
  if (state_ == nullptr || groupDepth_ > 0) return;
  try {
    WriteContentHashWhenMade();
  } catch (const std::exception& error) {
    Fail("The file's state cannot be written", error);
    return;
  }
  // A snapshot is written when the state is stale, or once when scans have not been saved yet;
  // after that first write, calls without new stale changes return here.
  if (!stale_.load(std::memory_order_acquire) && scansSaved_) return;
  scansSaved_ = true;
  try {
    WriteSnapshot();
  } catch (const std::exception& error) {
    Fail("The file's state cannot be written", error);
  }
}

void StateKeeper::Close(StateCloseChoice choice) {
  if (closed_) return;
  if (choice == StateCloseChoice::kKeep) {
    // A state kept without its content hash would be dropped by the next
    // open of a touched file: closing waits for the hash (a second or two
    // for a file of gigabytes).
    if (hasher_.joinable()) hasher_.join();
    SaveIfStale();
  }
  StopPrefetch();
  StopContentHash();
  document_.AttachJournal(nullptr);
  const bool owned = state_ != nullptr;
  state_.reset();
  // The files are removed only when this keeper had the state open, and so held the owner lock.
  // The ".owner" file is removed while still locked and released just after.
  if (choice == StateCloseChoice::kDiscard && owned) {
    RemoveState(path_);
    std::remove((path_ + ".owner").c_str());
  }
  ReleaseOwnership();
  // closed_ turns later Close and OnParseReady calls into no-ops.
  closed_ = true;
}

}  // namespace kv
