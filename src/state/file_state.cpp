/*
 * Opens, checks, reads and writes one file's saved state in SQLite. The constructor opens the
 * database and Check either creates the schema in an empty file or verifies application id,
 * version and tables, then prepares the change insert reused by AppendChange. Any SQLite error or
 * damage found while opening or reading becomes a StateRefused through Refuse. WriteSnapshot
 * replaces all three tables in one transaction, while AppendChange adds single rows, grouped
 * between BeginGroup and CommitGroup.
 */
#include "state/file_state.h"

#include <cstring>

#include "state/sqlite_db.h"
#include "state/state_parts.h"

namespace kv {
namespace {

// seq is an INTEGER PRIMARY KEY, so rows get increasing keys in insert order and ReadMarkup
// replays them by seq.
const char kSchema[] =
    "CREATE TABLE meta(key TEXT PRIMARY KEY, value) WITHOUT ROWID;"
    "CREATE TABLE parts(kind INTEGER NOT NULL, idx INTEGER NOT NULL, data BLOB NOT NULL, PRIMARY KEY(kind, idx));"
    "CREATE TABLE changes(seq INTEGER PRIMARY KEY, kind INTEGER NOT NULL, op INTEGER NOT NULL,"
    " address INTEGER NOT NULL, end_address INTEGER NOT NULL, value INTEGER NOT NULL, text BLOB, new_text BLOB);";

// Texts are kept as their UTF-16 units, so a name comes back exactly as it
// was, unpaired surrogates and all.
void BindUnits(SqliteStatement& statement, int index, const char16_t* text) {
  if (text == nullptr) {
    statement.BindNull(index);
    return;
  }
  // The blob holds the units up to the first zero unit, two bytes each, in the machine's byte
  // order, which UnitsOf copies back unchanged.
  statement.BindBlob(index, text, std::char_traits<char16_t>::length(text) * 2);
}

std::u16string UnitsOf(std::string_view blob) {
  // An odd byte count cannot be whole UTF-16 units, so it is reported as damage and ReadMarkup
  // turns it into a refusal.
  if (blob.size() % 2 != 0) throw StateDamage("a text of the state has an odd length");
  // An empty or null text has no data pointer to copy from.
  if (blob.empty()) return std::u16string();
  std::u16string text(blob.size() / 2, u'\0');
  std::memcpy(text.data(), blob.data(), blob.size());
  return text;
}

bool KnownChange(std::int64_t kind, std::int64_t op) {
  // Kind and op are checked against their ranges before ReadMarkup casts them, so a damaged row
  // never becomes an out-of-range enum value.
  return kind >= 0 && kind < kMarkupKindCount && op >= 0 && op <= static_cast<std::int64_t>(MarkupOp::kStep);
}

}  // namespace

FileState::FileState(const std::string& path) : path_(path) {
  try {
    db_ = std::make_unique<SqliteDb>(path, true);
    Check();
  } catch (const SqliteError& error) {
    // The statement goes before the connection it was prepared on; Refuse then throws out of the
    // constructor.
    insertChange_.reset();
    db_.reset();
    Refuse(error.IsDamage() ? std::string("it is damaged or no database (") + error.what() + ")"
                            : std::string("it cannot be read: ") + error.what());
  }
}

FileState::~FileState() {
  insertChange_.reset();
  // An open group is rolled back here, so changes after BeginGroup without CommitGroup are not
  // kept; an error is swallowed because a destructor must not throw.
  if (db_ != nullptr && inGroup_) {
    try {
      db_->Exec("ROLLBACK");
    } catch (const SqliteError&) {
    }
  }
}

void FileState::Refuse(const std::string& why) const {
  throw StateRefused("The saved state " + path_ + " is not used: " + why);
}

void FileState::Check() {
  const std::int64_t application = db_->QueryInt("PRAGMA application_id");
  const std::int64_t tables = db_->QueryInt("SELECT count(*) FROM sqlite_master");
  // Application id 0 with no tables is taken as a new, empty file and gets the schema; anything
  // else must carry this program's id.
  if (application == 0 && tables == 0) {
    CreateSchema();
    return;
  }
  if (application != kApplicationId) Refuse("it is not a saved state of this program");
  const std::int64_t version = db_->QueryInt("PRAGMA user_version");
  // Newer formats are refused and older ones read; a version below 1, or fewer than the three
  // tables, counts as missing tables.
  if (version > kVersion) Refuse("it was saved by a newer version (format " + std::to_string(version) + ")");
  if (version < 1 || db_->QueryInt("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name IN "
                                   "('meta', 'parts', 'changes')") != 3) {
    Refuse("its tables are missing");
  }
  db_->Exec("PRAGMA journal_mode = WAL");
  db_->Exec("PRAGMA synchronous = NORMAL");
  // No page-by-page check here: a state with a snapshot is either read whole
  // (where a page cut off or damaged fails the read, and every part's hash
  // is checked) or set aside before anything is written to it.
  insertChange_ = std::make_unique<SqliteStatement>(
      *db_, "INSERT INTO changes(kind, op, address, end_address, value, text, new_text) VALUES(?,?,?,?,?,?,?)");
}

void FileState::CreateSchema() {
  db_->Exec("PRAGMA journal_mode = WAL");
  db_->Exec("PRAGMA synchronous = NORMAL");
  // BEGIN IMMEDIATE takes the write lock first, so schema, id and version commit together, or the
  // rollback leaves the file empty for the next open.
  db_->Exec("BEGIN IMMEDIATE");
  try {
    db_->Exec(kSchema);
    db_->Exec(("PRAGMA application_id = " + std::to_string(kApplicationId)).c_str());
    db_->Exec(("PRAGMA user_version = " + std::to_string(kVersion)).c_str());
    db_->Exec("COMMIT");
  } catch (...) {
    db_->Exec("ROLLBACK");
    throw;
  }
  insertChange_ = std::make_unique<SqliteStatement>(
      *db_, "INSERT INTO changes(kind, op, address, end_address, value, text, new_text) VALUES(?,?,?,?,?,?,?)");
}

// Of the writers here only WriteSnapshot writes file_size, so its row marks that a snapshot
// exists.
bool FileState::HasSnapshot() { return db_->QueryInt("SELECT count(*) FROM meta WHERE key = 'file_size'") != 0; }

StateHeader FileState::ReadHeader() {
  StateHeader header;
  try {
    SqliteStatement read(*db_, "SELECT key, value FROM meta");
    while (read.Step()) {
      const std::string_view key = read.Text(0);
      // Unknown keys are skipped and missing keys keep the StateHeader defaults, e.g.
      // identity.size stays -1.
      auto integer = [&] { return read.Int(1); };
      if (key == "file_name") header.fileName = read.Text(1);
      else if (key == "file_size") header.identity.size = integer();
      else if (key == "file_modified_ns") header.identity.modifiedNs = integer();
      else if (key == "sample_hash") header.identity.sampleHash = static_cast<std::uint64_t>(integer());
      else if (key == "content_hash") header.identity.contentHash = static_cast<std::uint64_t>(integer());
      else if (key == "main_id") header.parameters.mainId = static_cast<std::uint32_t>(integer());
      else if (key == "main_title") header.parameters.mainTitle = read.Text(1);
      else if (key == "second_id") header.parameters.secondId = static_cast<std::uint32_t>(integer());
      else if (key == "second_title") header.parameters.secondTitle = read.Text(1);
      else if (key == "base") header.parameters.base = integer();
      else if (key == "code_size") header.parameters.codeSize = static_cast<std::int32_t>(integer());
      else if (key == "flags") header.parameters.flags = static_cast<std::uint32_t>(integer());
      else if (key == "options") header.options = read.Text(1);
      else if (key == "scans_done") header.scansDone = integer() != 0;
    }
  } catch (const SqliteError& error) {
    Refuse(std::string("it cannot be read: ") + error.what());
  }
  return header;
}

void FileState::ReadMarkup(MarkupSnapshot& snapshot, std::vector<StoredChange>& changes) {
  try {
    {
      // Room for the records first: grown part by part, five million regions
      // would be copied a few times over. length() reads no blob.
      SqliteStatement sizes(*db_, "SELECT kind, sum(length(data)) - 8 * count(*) FROM parts GROUP BY kind");
      while (sizes.Step()) ReserveRecords(static_cast<PartKind>(sizes.Int(0)), sizes.Int(1), snapshot);
    }
    SqliteStatement parts(*db_, "SELECT kind, data FROM parts ORDER BY kind, idx");
    while (parts.Step()) DecodePart(static_cast<PartKind>(parts.Int(0)), parts.Blob(1), snapshot);
    // history_read belongs to the snapshot, so it is read here and ignored by ReadHeader.
    snapshot.historyRead = static_cast<std::int32_t>(db_->QueryInt("SELECT value FROM meta WHERE key = 'history_read'"));
    SqliteStatement rows(*db_, "SELECT kind, op, address, end_address, value, text, new_text FROM changes ORDER BY seq");
    while (rows.Step()) {
      if (!KnownChange(rows.Int(0), rows.Int(1))) throw StateDamage("a change of the state is of an unknown kind");
      StoredChange change{static_cast<MarkupKind>(rows.Int(0)), static_cast<MarkupOp>(rows.Int(1)), rows.Int(2),
                          rows.Int(3), static_cast<std::uint32_t>(rows.Int(4)), UnitsOf(rows.Blob(5)),
                          UnitsOf(rows.Blob(6))};
      // Rows are appended to the caller's vector in seq order; a refusal part way leaves what was
      // read so far in changes and snapshot.
      changes.push_back(std::move(change));
    }
  } catch (const SqliteError& error) {
    Refuse(error.IsDamage() ? std::string("it is damaged (") + error.what() + ")"
                            : std::string("it cannot be read: ") + error.what());
  } catch (const StateDamage& damage) {
    Refuse(std::string("it is damaged: ") + damage.what());
  }
}

void FileState::WriteSnapshot(const StateHeader& header, const MarkupSnapshot& snapshot) {
  // An open group's changes are committed first and then deleted with everything else below;
  // inGroup_ is false afterwards.
  if (inGroup_) CommitGroup();
  SqliteTransaction transaction(*db_);
  // Emptying all three tables in the same transaction as the inserts means a reader sees the old
  // snapshot with its changes or the new one with none.
  db_->Exec("DELETE FROM meta; DELETE FROM parts; DELETE FROM changes;");
  {
    SqliteStatement meta(*db_, "INSERT INTO meta(key, value) VALUES(?, ?)");
    auto text = [&](const char* key, const std::string& value) { meta.Bind(1, key).Bind(2, value).Run(); };
    auto integer = [&](const char* key, std::int64_t value) { meta.Bind(1, key).Bind(2, value).Run(); };
    text("file_name", header.fileName);
    integer("file_size", header.identity.size);
    integer("file_modified_ns", header.identity.modifiedNs);
    integer("sample_hash", static_cast<std::int64_t>(header.identity.sampleHash));
    integer("content_hash", static_cast<std::int64_t>(header.identity.contentHash));
    integer("main_id", header.parameters.mainId);
    text("main_title", header.parameters.mainTitle);
    integer("second_id", header.parameters.secondId);
    text("second_title", header.parameters.secondTitle);
    integer("base", header.parameters.base);
    integer("code_size", header.parameters.codeSize);
    integer("flags", header.parameters.flags);
    text("options", header.options);
    integer("scans_done", header.scansDone ? 1 : 0);
    integer("history_read", snapshot.historyRead);
  }
  SqliteStatement insert(*db_, "INSERT INTO parts(kind, idx, data) VALUES(?, ?, ?)");
  // Each part the callback receives becomes one row keyed by kind and index; a repeated pair fails
  // the primary key and the transaction with it.
  EncodeParts(snapshot, [&](PartKind kind, std::int32_t index, std::string_view part) {
    insert.Bind(1, static_cast<std::int64_t>(kind)).Bind(2, index).BindBlob(3, part.data(), part.size()).Run();
  });
  transaction.Commit();
}

void FileState::BeginGroup() {
  if (inGroup_) return;
  db_->Exec("BEGIN IMMEDIATE");
  inGroup_ = true;
}

void FileState::CommitGroup() {
  if (!inGroup_) return;
  // inGroup_ is cleared before COMMIT, so after a failing commit the destructor does not roll
  // back.
  inGroup_ = false;
  db_->Exec("COMMIT");
}

void FileState::AppendChange(const MarkupChange& change) {
  // The one prepared insert is reused for every change; without an open group each Run commits on
  // its own.
  SqliteStatement& insert = *insertChange_;
  insert.Bind(1, static_cast<std::int64_t>(change.kind))
      .Bind(2, static_cast<std::int64_t>(change.op))
      .Bind(3, change.address)
      .Bind(4, change.end)
      .Bind(5, static_cast<std::int64_t>(change.value));
  // A null text is stored as SQL NULL, which UnitsOf reads back as an empty text.
  BindUnits(insert, 6, change.text);
  BindUnits(insert, 7, change.newText);
  insert.Run();
}

void FileState::WriteContentHash(std::uint64_t hash) {
  // INSERT OR REPLACE touches only the content_hash row; snapshot and changes stay as they are.
  SqliteStatement write(*db_, "INSERT OR REPLACE INTO meta(key, value) VALUES('content_hash', ?)");
  write.Bind(1, static_cast<std::int64_t>(hash)).Run();
}

std::int64_t FileState::ChangeCount() { return db_->QueryInt("SELECT count(*) FROM changes"); }

void FileState::WriteOptions(const std::string& options) {
  SqliteStatement write(*db_, "INSERT OR REPLACE INTO meta(key, value) VALUES('options', ?)");
  write.Bind(1, options).Run();
}

}  // namespace kv
