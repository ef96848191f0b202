/*
 * Wraps the few SQLite C calls the saved states use, turning every failed call into a SqliteError
 * that holds the result code and SQLite's message. A SqliteDb owns one connection. A
 * SqliteStatement is prepared against that connection, binds values, steps through rows and reads
 * columns, and reports failures through the connection's Fail so the message is the connection's
 * latest error. SqliteTransaction wraps work in BEGIN IMMEDIATE and COMMIT, and its destructor
 * rolls back when Commit never ran.
 */
#include "state/sqlite_db.h"

#include <sqlite3.h>

namespace kv {

bool SqliteError::IsDamage() const {
  // The constructor turns extended result codes on, so the low byte is masked off to get the
  // primary code; any extended corruption code still counts as damage.
  const int primary = code_ & 0xFF;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB || primary == SQLITE_FORMAT;
}

SqliteDb::SqliteDb(const std::string& path, bool create) {
  // SQLITE_OPEN_NOMUTEX drops SQLite's own locking of the connection, which holds only while each
  // connection stays on one thread.
  const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0) | SQLITE_OPEN_NOMUTEX;
  const int code = sqlite3_open_v2(path.c_str(), &db_, flags, nullptr);
  if (code != SQLITE_OK) {
    // sqlite3_open_v2 can return a handle even when it fails, so its message is read before the
    // handle is closed; without a handle only the code's generic text is left.
    const std::string text = db_ != nullptr ? sqlite3_errmsg(db_) : sqlite3_errstr(code);
    sqlite3_close(db_);
    db_ = nullptr;
    throw SqliteError(code, text);
  }
  sqlite3_extended_result_codes(db_, 1);
  // A second document of the same file may be writing a moment ago.
  sqlite3_busy_timeout(db_, 2000);
}

SqliteDb::~SqliteDb() { sqlite3_close(db_); }

// The message is read when the exception is thrown, so Fail must follow the failing call before
// any other call on the connection replaces it.
void SqliteDb::Fail(int code) const { throw SqliteError(code, sqlite3_errmsg(db_)); }

void SqliteDb::Exec(const char* sql) {
  char* message = nullptr;
  const int code = sqlite3_exec(db_, sql, nullptr, nullptr, &message);
  if (code != SQLITE_OK) {
    // sqlite3_exec allocates the message; it is copied into text first and then freed.
    const std::string text = message != nullptr ? message : sqlite3_errstr(code);
    sqlite3_free(message);
    throw SqliteError(code, text);
  }
}

std::int64_t SqliteDb::QueryInt(const char* sql) {
  SqliteStatement statement(*this, sql);
  const std::int64_t value = statement.Step() ? statement.Int(0) : 0;
  statement.Reset();
  return value;
}

SqliteStatement::SqliteStatement(SqliteDb& db, const char* sql) : db_(db) {
  // A length of -1 reads sql up to its terminator; SQLITE_PREPARE_PERSISTENT tells SQLite the
  // statement will be kept and reused.
  const int code = sqlite3_prepare_v3(db.Handle(), sql, -1, SQLITE_PREPARE_PERSISTENT, &statement_, nullptr);
  if (code != SQLITE_OK) db.Fail(code);
}

SqliteStatement::~SqliteStatement() { sqlite3_finalize(statement_); }

SqliteStatement& SqliteStatement::Bind(int index, std::int64_t value) {
  if (const int code = sqlite3_bind_int64(statement_, index, value); code != SQLITE_OK) db_.Fail(code);
  return *this;
}

SqliteStatement& SqliteStatement::Bind(int index, std::string_view text) {
  // SQLITE_TRANSIENT makes SQLite copy the text, so the view may end as soon as Bind returns.
  const int code =
      sqlite3_bind_text64(statement_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
  if (code != SQLITE_OK) db_.Fail(code);
  return *this;
}

SqliteStatement& SqliteStatement::BindBlob(int index, const void* data, std::size_t size) {
  // SQLITE_STATIC makes SQLite keep the pointer, not a copy: data must stay valid until the
  // statement has been stepped and reset or bound again.
  if (const int code = sqlite3_bind_blob64(statement_, index, data, size, SQLITE_STATIC); code != SQLITE_OK) {
    db_.Fail(code);
  }
  return *this;
}

SqliteStatement& SqliteStatement::BindNull(int index) {
  if (const int code = sqlite3_bind_null(statement_, index); code != SQLITE_OK) db_.Fail(code);
  return *this;
}

bool SqliteStatement::Step() {
  const int code = sqlite3_step(statement_);
  if (code == SQLITE_ROW) return true;
  if (code == SQLITE_DONE) {
    Reset();
    return false;
  }
  // On an error the statement is reset before the throw, so a caller that catches can use it
  // again.
  sqlite3_reset(statement_);
  db_.Fail(code);
}

void SqliteStatement::Run() {
  while (Step()) {
  }
}

void SqliteStatement::Reset() {
  sqlite3_reset(statement_);
  // Bindings are cleared as well, so any index not bound again before the next Step reads as NULL.
  sqlite3_clear_bindings(statement_);
}

std::int64_t SqliteStatement::Int(int column) const { return sqlite3_column_int64(statement_, column); }

bool SqliteStatement::IsNull(int column) const { return sqlite3_column_type(statement_, column) == SQLITE_NULL; }

std::string_view SqliteStatement::Text(int column) const {
  // The view points into SQLite's own buffer for the column and lasts only until the next Step,
  // Reset or column conversion.
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
  return text != nullptr ? std::string_view(text, static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)))
                         : std::string_view();
}

std::string_view SqliteStatement::Blob(int column) const {
  const auto* data = static_cast<const char*>(sqlite3_column_blob(statement_, column));
  return data != nullptr ? std::string_view(data, static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)))
                         : std::string_view();
}

SqliteTransaction::SqliteTransaction(SqliteDb& db) : db_(db) { db_.Exec("BEGIN IMMEDIATE"); }

SqliteTransaction::~SqliteTransaction() {
  // A destructor cannot throw, so the ROLLBACK result is dropped.
  if (open_) sqlite3_exec(db_.Handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void SqliteTransaction::Commit() {
  db_.Exec("COMMIT");
  // open_ is cleared only after COMMIT returns, so a COMMIT that throws still leaves the
  // transaction to the destructor's rollback.
  open_ = false;
}

}  // namespace kv
