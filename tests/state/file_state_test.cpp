// The state database alone: a snapshot and changes come back exactly, and a
// file that is not a sound state of this program is refused with a message
// before any of it is used.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "state/file_state.h"
#include "state_fixture.h"

namespace kv::state_test {
namespace {

// Region and name lists grow with scale; the other lists hold fixed edge cases. With scale 400000
// there are 400000 regions and 400000 names at addresses 0x1000, 0x1010, … up to 0x1000 +
// 399999*16 = 6404080. Name suffixes cycle through five lengths of i % 5 x's, so i = 7 gives
// "name_xx".
MarkupSnapshot SampleSnapshot(int scale) {
  MarkupSnapshot s;
  for (int i = 0; i < scale; ++i) {
    s.regions.push_back({0x1000 + i * 16, 0xC1000000u + static_cast<std::uint32_t>(i)});
    s.names.push_back({0x1000 + i * 16, u' ', u"name_" + std::u16string(static_cast<std::size_t>(i % 5), u'x')});
  }
  // Texts the way a file may give them: empty, with line feeds, unpaired
  // surrogates, characters beyond the basic plane.
  s.lineComments = {{0x10, 0, u""}, {0x20, 0, u"a\n\nb\r\n"}, {0x30, 0, std::u16string(1, char16_t(0xDC80))}};
  s.onlineComments = {{0x40, 0, u"\U0001F600 wide"}};
  // The second bookmark has a negative address and empty text, so both must survive storage as
  // written.
  s.bookmarks = {{0x50, 0x00FF00, u"note"}, {-1, 0, u""}};
  // The second collapse ends at the largest signed 64-bit value, so the far end of the range is
  // checked.
  s.collapses = {{0x100, 0x200, 1}, {0x110, 0x7FFFFFFFFFFFFFFF, 0}};
  s.strings = {{0x60, 0x1000000C}};
  // The second reference points from an address to itself.
  s.references = {{0x1000, 0x2000, 0}, {0x1000, 0x1000, 0}};
  s.history = {{0x1000, 0}, {0x2000, 7}};
  s.historyRead = 1;
  return s;
}

StateHeader SampleHeader() {
  StateHeader h;
  h.fileName = "/some/file.exe";
  // sampleHash has its top bit set, so an unsigned 64-bit value beyond the signed range must come
  // back unchanged.
  h.identity = {123456, 1700000000123456789, 0xFEDCBA9876543210ull, 0x0123456789ABCDEFull};
  h.parameters = {0x454C46, "ELF", 0x10001, "Second", 0x400000, 64, 0x8000};
  h.options = "Version=1\n[File]\nTabSize=8\n";
  h.scansDone = true;
  return h;
}

// The state is written through one FileState and closed at the end of its scope, then reopened
// from the same path. Everything compared afterwards therefore comes from the file, not from the
// first object's memory.
TEST(FileState, SnapshotAndChangesComeBackExactly) {
  TempFolder folder;
  const std::string path = folder.Path() + "s.kvstate";
  // Large enough for several parts of each of the first kinds.
  const MarkupSnapshot snapshot = SampleSnapshot(400000);
  const StateHeader header = SampleHeader();
  // The three changes differ in kind and op, and their texts are null, empty or set, so reading
  // back must keep the null-versus-empty difference.
  const MarkupChange changes[] = {
      {MarkupKind::kName, MarkupOp::kRename, 0x10, kNoAddress, 0, u"old", u"new"},
      {MarkupKind::kRegion, MarkupOp::kRemoveRange, 0x10, 0x20, 0, nullptr, nullptr},
      {MarkupKind::kBookmark, MarkupOp::kSet, 0x30, kNoAddress, 0xFF, u"", nullptr},
  };
  {
    // A path with no file yet has no snapshot.
    FileState state(path);
    EXPECT_FALSE(state.HasSnapshot());
    state.WriteSnapshot(header, snapshot);
    for (const MarkupChange& change : changes) state.AppendChange(change);
  }
  FileState state(path);
  ASSERT_TRUE(state.HasSnapshot());
  const StateHeader read = state.ReadHeader();
  EXPECT_EQ(read.fileName, header.fileName);
  EXPECT_EQ(read.identity.size, header.identity.size);
  EXPECT_EQ(read.identity.modifiedNs, header.identity.modifiedNs);
  EXPECT_EQ(read.identity.sampleHash, header.identity.sampleHash);
  EXPECT_EQ(read.identity.contentHash, header.identity.contentHash);
  EXPECT_EQ(read.parameters, header.parameters);
  EXPECT_EQ(read.options, header.options);
  EXPECT_TRUE(read.scansDone);
  MarkupSnapshot back;
  std::vector<StoredChange> backChanges;
  state.ReadMarkup(back, backChanges);
  EXPECT_TRUE(back == snapshot);
  ASSERT_EQ(backChanges.size(), 3u);
  // Each change read back must equal StoreChange of the one appended, in append order.
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(backChanges[i], StoreChange(changes[i]));
  // A new snapshot takes the changes' place.
  state.WriteSnapshot(header, MarkupSnapshot{});
  // After the new snapshot, the three changes appended earlier no longer count.
  EXPECT_EQ(state.ChangeCount(), 0);
}

// Truncating replaces the file's whole content with exactly these bytes.
void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Runs SQL on the file through SQLite directly, without FileState, to build the bad states; any
// error text goes into the failure message and is freed either way.
void Sql(const std::string& path, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  char* error = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
  sqlite3_free(error);
  sqlite3_close(db);
}

// A sound state with a snapshot and a change, its WAL folded into the file.
void MakeSoundState(const std::string& path) {
  {
    // The scope closes the FileState before the checkpoint below opens the file again.
    FileState state(path);
    state.WriteSnapshot(SampleHeader(), SampleSnapshot(20000));
    state.AppendChange({MarkupKind::kName, MarkupOp::kRemove, 0x10, kNoAddress, 0, u"x", nullptr});
  }
  // A TRUNCATE checkpoint copies the WAL into the main file and empties the WAL. Later byte edits
  // or cuts then act on the whole state.
  Sql(path, "PRAGMA wal_checkpoint(TRUNCATE)");
}

// One refusal case: a label for the trace, a maker that turns a fresh path into the bad file, and
// a fragment the refusal's text must contain.
struct BadState {
  const char* what;
  std::function<void(const std::string& path)> make;
  const char* message;  // part of the refusal's text
};

// Each row gets a new folder, its file is made bad, then opened and read in full. The refusal must
// name the path with the common prefix and hold the row's fragment, and the file's bytes must be
// unchanged.
TEST(FileState, UnsoundFilesAreRefusedWithAMessage) {
  const std::vector<BadState> rows = {
      {"text", [](const std::string& p) { WriteBytes(p, "not a database at all, just some text\n"); }, "damaged or no database"},
      {"truncated", [](const std::string& p) {
         MakeSoundState(p);
         const std::string bytes = ReadFile(p);
         // Keeping only the first half still leaves SQLite's header, so the file opens as a
         // database but is damaged further in.
         WriteBytes(p, bytes.substr(0, bytes.size() / 2));
       }, "damaged"},
      {"foreign", [](const std::string& p) { Sql(p, "CREATE TABLE people(name TEXT); INSERT INTO people VALUES('x');"); },
       "not a saved state of this program"},
      {"newer", [](const std::string& p) {
         MakeSoundState(p);
         // Sets SQLite's user_version header field to 99; the refusal must speak of a newer
         // version.
         Sql(p, "PRAGMA user_version = 99");
       }, "newer version"},
      {"tables gone", [](const std::string& p) {
         MakeSoundState(p);
         Sql(p, "DROP TABLE changes");
       }, "tables are missing"},
      {"part altered", [](const std::string& p) {
         MakeSoundState(p);
         // SQLite's substr is 1-based, so bytes 1–20 are kept, byte 21 becomes zero and bytes from
         // 22 on are kept. The length stays the same, so only a check of the content can notice.
         Sql(p, "UPDATE parts SET data = substr(data, 1, 20) || x'00' || substr(data, 22) WHERE kind = 2 AND idx = 0");
       }, "does not hold what was written"},
      {"part cut", [](const std::string& p) {
         MakeSoundState(p);
         // Every part of kind 1 shrinks to two bytes.
         Sql(p, "UPDATE parts SET data = x'0102' WHERE kind = 1");
       }, "cut short"},
      {"change of no kind", [](const std::string& p) {
         MakeSoundState(p);
         // Every stored change gets kind 77, which the refusal must call unknown.
         Sql(p, "UPDATE changes SET kind = 77");
       }, "unknown kind"},
  };
  for (const BadState& row : rows) {
    SCOPED_TRACE(row.what);
    TempFolder folder;
    const std::string path = folder.Path() + "bad.kvstate";
    row.make(path);
    const std::string before = ReadFile(path);
    std::string message;
    // Both reads run, because a cut or altered part or an unknown change kind may only show while
    // the markup is read.
    try {
      FileState state(path);
      MarkupSnapshot snapshot;
      std::vector<StoredChange> changes;
      state.ReadHeader();
      state.ReadMarkup(snapshot, changes);
    } catch (const StateRefused& refused) {
      message = refused.what();
    }
    // If nothing is thrown, message stays empty and both searches fail.
    EXPECT_NE(message.find("The saved state " + path + " is not used: "), std::string::npos) << message;
    EXPECT_NE(message.find(row.message), std::string::npos) << message;
    // Refusing never writes.
    EXPECT_EQ(ReadFile(path), before);
  }
}

}  // namespace
}  // namespace kv::state_test
