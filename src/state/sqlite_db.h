// SqliteDb and SqliteStatement: the little of SQLite that saved file states
// use, with errors as exceptions that carry SQLite's own text.
//
// Every call that fails throws SqliteError with the result code, so the state
// code reads as a straight line and one catch at its edge turns any failure
// (a damaged file, a full disk, a foreign database) into a refusal. A
// statement is prepared once and reset after each use. One connection belongs
// to one thread.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace kv {

class SqliteError : public std::runtime_error {
 public:
  SqliteError(int code, const std::string& text) : std::runtime_error(text), code_(code) {}
  int Code() const { return code_; }
  // SQLite's verdict that the file is no database or a damaged one.
  bool IsDamage() const;

 private:
  int code_;
};

class SqliteDb {
 public:
  // Opens (create: or creates) the database at path; throws on failure.
  SqliteDb(const std::string& path, bool create);
  ~SqliteDb();
  SqliteDb(const SqliteDb&) = delete;
  SqliteDb& operator=(const SqliteDb&) = delete;

  void Exec(const char* sql);
  // The first column of the first row of sql as an integer (0 without a row).
  std::int64_t QueryInt(const char* sql);
  sqlite3* Handle() const { return db_; }
  [[noreturn]] void Fail(int code) const;

 private:
  sqlite3* db_ = nullptr;
};

class SqliteStatement {
 public:
  SqliteStatement(SqliteDb& db, const char* sql);
  ~SqliteStatement();
  SqliteStatement(const SqliteStatement&) = delete;
  SqliteStatement& operator=(const SqliteStatement&) = delete;

  SqliteStatement& Bind(int index, std::int64_t value);
  SqliteStatement& Bind(int index, std::string_view text);
  SqliteStatement& BindBlob(int index, const void* data, std::size_t size);
  SqliteStatement& BindNull(int index);
  // Steps once: true with a row, false when done (the statement is then reset).
  bool Step();
  // Steps to the end, then resets (for statements without rows).
  void Run();
  void Reset();

  std::int64_t Int(int column) const;
  bool IsNull(int column) const;
  std::string_view Text(int column) const;
  std::string_view Blob(int column) const;

 private:
  SqliteDb& db_;
  sqlite3_stmt* statement_ = nullptr;
};

// BEGIN IMMEDIATE ... COMMIT; rolled back when left without Commit.
class SqliteTransaction {
 public:
  explicit SqliteTransaction(SqliteDb& db);
  ~SqliteTransaction();
  SqliteTransaction(const SqliteTransaction&) = delete;
  SqliteTransaction& operator=(const SqliteTransaction&) = delete;
  void Commit();

 private:
  SqliteDb& db_;
  bool open_ = true;
};

}  // namespace kv
