/*
 * Tests MappedFile, which opens a regular file and serves range reads either from a memory mapping
 * or from a copy read into memory. The threshold passed to Open picks the mode, and a bool test
 * parameter runs the shared tests in both modes. Each test gets a fresh temporary folder from
 * mkdtemp that TearDown removes. The snapshot tests use fixed modes to check that an in-memory
 * copy keeps the bytes seen at open, that a mapping truncated underneath fails reads rather than
 * crashing, and that 64-bit offsets work.
 */
#include "platform/mapped_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace kv {
namespace {

namespace fs = std::filesystem;

class MappedFileTest : public ::testing::TestWithParam<bool> {
 protected:
  // mkdtemp replaces the XXXXXX in place, so the writable string buffer becomes the new folder's
  // name.
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "korvane-mapped-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
  }
  // The folder's owner rights are restored before removal in case a test changed them; errors are
  // ignored so cleanup never fails a test.
  void TearDown() override {
    std::error_code ignored;
    fs::permissions(folder_, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(folder_, ignored);
  }
  std::string Put(const std::string& name, const std::string& bytes) {
    const std::string path = (folder_ / name).string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  // The parameter selects mapping (threshold 1) or reading into memory.
  std::int64_t Threshold() const { return GetParam() ? 1 : MappedFile::kDefaultMapThreshold; }

  fs::path folder_;
};

// Counts the entries under /proc/self/fd; comparing counts before and after an open shows whether
// a descriptor was left open.
static int OpenDescriptorCount() {
  return static_cast<int>(std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()));
}

TEST_P(MappedFileTest, ReadsAndRangeRules) {
  const std::string path = Put("ten", "0123456789");
  MappedFile file;
  ASSERT_TRUE(file.Open(path, Threshold())) << file.ErrorText();
  EXPECT_EQ(file.IsMapped(), GetParam());
  EXPECT_EQ(file.Size(), 10);
  EXPECT_EQ(file.LastError(), 0);

  struct Row {
    std::int64_t offset, count;
    bool read_ok;
    std::int64_t some;
    const char* bytes;  // what ReadSome delivers
  };
  // Read demands the whole range and ReadSome returns what fits. With a 10-byte file, offset 8
  // with count 10 fails Read but gives "89" from ReadSome. Offset 10 with count 0 is allowed at
  // the very end, but offset 11 is past it. Negative offsets or counts give false and 0.
  const Row rows[] = {
      {0, 10, true, 10, "0123456789"},  {8, 2, true, 2, "89"},  {8, 10, false, 2, "89"},
      {10, 0, true, 0, ""},             {10, 1, false, 0, ""},  {11, 0, false, 0, ""},
      {-1, 1, false, 0, ""},            {3, -1, false, 0, ""},  {0, 0, true, 0, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "offset " << row.offset << " count " << row.count);
    char buffer[16] = {};
    EXPECT_EQ(file.Read(row.offset, buffer, row.count), row.read_ok);
    char some[16] = {};
    const std::int64_t got = file.ReadSome(row.offset, some, row.count);
    EXPECT_EQ(got, row.some);
    EXPECT_EQ(std::string(some, got > 0 ? got : 0), row.bytes);
  }
  // After Close the size reads -1, and every read fails as if nothing were open.
  file.Close();
  EXPECT_EQ(file.Size(), -1);
  char byte;
  EXPECT_FALSE(file.Read(0, &byte, 1));
  EXPECT_EQ(file.ReadSome(0, &byte, 1), 0);
}

TEST_P(MappedFileTest, EmptyFileOpensWithSizeZero) {
  const std::string path = Put("empty", "");
  MappedFile file;
  ASSERT_TRUE(file.Open(path, Threshold())) << file.ErrorText();
  EXPECT_EQ(file.Size(), 0);
  char byte = 'x';
  EXPECT_TRUE(file.Read(0, &byte, 0));
  EXPECT_FALSE(file.Read(0, &byte, 1));
  EXPECT_EQ(file.ReadSome(0, &byte, 1), 0);
  // The failed read must not touch the buffer, so the byte keeps its 'x'.
  EXPECT_EQ(byte, 'x');
}

TEST_P(MappedFileTest, DescriptorIsClosedAfterOpen) {
  const std::string path = Put("data", std::string(5000, 'a'));
  const int before = OpenDescriptorCount();
  MappedFile file;
  ASSERT_TRUE(file.Open(path, Threshold()));
  // In both modes the file descriptor is closed before Open returns, and a failed open also leaves
  // none behind.
  EXPECT_EQ(OpenDescriptorCount(), before);
  MappedFile missing;
  EXPECT_FALSE(missing.Open((folder_ / "nothing").string(), Threshold()));
  EXPECT_EQ(OpenDescriptorCount(), before);
}

TEST_P(MappedFileTest, FailuresGiveTheirErrorAndText) {
  MappedFile file;
  EXPECT_FALSE(file.Open((folder_ / "missing").string(), Threshold()));
  EXPECT_EQ(file.LastError(), ENOENT);
  EXPECT_EQ(file.ErrorText(), "No such file or directory");
  EXPECT_EQ(file.Size(), -1);

  EXPECT_FALSE(file.Open(folder_.string(), Threshold()));
  EXPECT_EQ(file.LastError(), EISDIR);
  EXPECT_EQ(file.ErrorText(), "Is a directory");

  const std::string pipe = (folder_ / "pipe").string();
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  EXPECT_FALSE(file.Open(pipe, Threshold())) << "a pipe must be refused, not waited on";
  // A pipe is refused with ENODEV and its own text rather than the system's text for that number.
  EXPECT_EQ(file.LastError(), ENODEV);
  EXPECT_EQ(file.ErrorText(), "Not a regular file");

  EXPECT_FALSE(file.Open("", Threshold()));
  EXPECT_EQ(file.LastError(), ENOENT);

  // A failed open drops what was open before.
  const std::string good = Put("good", "abc");
  // Opening a good file first shows that the next failed Open closes it: size -1 and no data.
  ASSERT_TRUE(file.Open(good, Threshold()));
  EXPECT_FALSE(file.Open((folder_ / "missing").string(), Threshold()));
  EXPECT_EQ(file.Size(), -1);
  EXPECT_EQ(file.Data(), nullptr);
}

TEST_P(MappedFileTest, UnreadableFileGivesPermissionDenied) {
  const std::string path = Put("secret", "hidden");
  ASSERT_EQ(chmod(path.c_str(), 0), 0);
  // mkdtemp makes the folder readable only by its owner, so it is opened to others so the
  // unprivileged child below can reach the file.
  ASSERT_EQ(chmod(folder_.c_str(), 0755), 0);
  auto check = [&]() -> bool {
    MappedFile file;
    return !file.Open(path, Threshold()) && file.LastError() == EACCES &&
           file.ErrorText() == "Permission denied" && file.Size() == -1;
  };
  if (access(path.c_str(), R_OK) != 0) {
    EXPECT_TRUE(check());
    return;
  }
  // A user other than root who can still read the file cannot be tested here, so the test is
  // skipped.
  if (geteuid() != 0) GTEST_SKIP() << "this user can read a file with no permission bits";
  // Root reads everything: check as an unprivileged user in a child process.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Exit code 2 means the child could not drop to user 65534, which the parent turns into a skip
    // rather than a failure.
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
    _exit(check() ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 2) GTEST_SKIP() << "cannot become an unprivileged user";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "open as user 65534 did not fail with EACCES";
}

INSTANTIATE_TEST_SUITE_P(Modes, MappedFileTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Mapped" : "InMemory"; });

using MappedFileSnapshotTest = MappedFileTest;

TEST_F(MappedFileSnapshotTest, ContentInMemoryKeepsTheBytesOfTheOpen) {
  const std::string path = Put("changing", "original");
  MappedFile file;
  // With the default threshold an 8-byte file is read into memory, so the rewrite below must not
  // show through.
  ASSERT_TRUE(file.Open(path));
  ASSERT_FALSE(file.IsMapped());
  Put("changing", "REWRITTEN and longer");
  char buffer[8];
  ASSERT_TRUE(file.Read(0, buffer, 8));
  EXPECT_EQ(std::string(buffer, 8), "original");
  EXPECT_EQ(file.Size(), 8);
}

TEST_F(MappedFileSnapshotTest, TruncatedMappingFailsReadsInsteadOfCrashing) {
  const long page = sysconf(_SC_PAGESIZE);
  const std::string path = Put("shrinking", std::string(static_cast<std::size_t>(page) * 4, 'z'));
  MappedFile file;
  ASSERT_TRUE(file.Open(path, 1));
  ASSERT_TRUE(file.IsMapped());
  char buffer[64];
  ASSERT_TRUE(file.Read(page * 3, buffer, 64));
  EXPECT_EQ(buffer[0], 'z');

  // Truncating to zero removes the pages behind the mapping, so the next read of page 3 faults.
  ASSERT_EQ(truncate(path.c_str(), 0), 0);
  EXPECT_FALSE(file.Read(page * 3, buffer, 64));
  EXPECT_TRUE(file.Faulted());
  // Once a read has faulted, ReadSome returns -1 even for offset 0, so the failed state lasts
  // until the next Open.
  EXPECT_EQ(file.ReadSome(0, buffer, 64), -1);
  EXPECT_EQ(file.Size(), page * 4) << "the size is the size at the open";
  // The thread is fine afterwards, and a fresh open sees the new state.
  ASSERT_TRUE(file.Open(path, 1));
  EXPECT_EQ(file.Size(), 0);
  EXPECT_FALSE(file.Faulted());
}

TEST_F(MappedFileSnapshotTest, SixGigabyteSparseFileOpensMappedWithSixtyFourBitOffsets) {
  const std::string path = (folder_ / "huge").string();
  const std::int64_t size = std::int64_t{6} << 30;
  const int fd = open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
  ASSERT_GE(fd, 0);
  // ftruncate makes a sparse file of 6 GiB without writing data; file systems that refuse it make
  // the test skip.
  if (ftruncate(fd, size) != 0) {
    close(fd);
    GTEST_SKIP() << "the temporary folder's file system cannot hold a 6 GiB sparse file";
  }
  const char marker[] = "far";
  const std::int64_t far = size - 5;
  ASSERT_EQ(pwrite(fd, marker, 3, far), 3);
  close(fd);

  MappedFile file;
  ASSERT_TRUE(file.Open(path)) << file.ErrorText();
  EXPECT_TRUE(file.IsMapped());
  EXPECT_EQ(file.Size(), size);
  char buffer[8] = {};
  // The marker starts 5 bytes before the end, so ReadSome with count 8 stops at the end: "far" and
  // then two zero bytes from the hole.
  EXPECT_EQ(file.ReadSome(far, buffer, 8), 5);
  EXPECT_EQ(std::string(buffer, 5), std::string("far\0\0", 5));
  // Offset 5 GiB does not fit in 32 bits; the hole there reads as zero bytes.
  EXPECT_TRUE(file.Read(std::int64_t{5} << 30, buffer, 8));
  EXPECT_EQ(buffer[0], 0);
}

}  // namespace
}  // namespace kv
