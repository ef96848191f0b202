/*
 * Tests WriteFileAtomically in a scratch folder that each test creates with mkdtemp and removes
 * when it ends. Each test writes through the function and reads the result back with Content. It
 * then counts the folder's entries to show that no temporary file is left beside the target, and
 * checks mode bits or symbolic links where they matter. FileSizeLimit lowers the process file-size
 * limit for one scope, so a write fails part way. This lets a test check that the old content
 * survives a failed write and that the error names the path.
 */
#include "platform/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace kv {
namespace {

namespace fs = std::filesystem;

class AtomicFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "korvane-atomic-XXXXXX").string();
    // mkdtemp replaces the trailing XXXXXX in place, so pattern holds the created folder's path
    // afterwards; a null return is a fatal failure in SetUp, and the test body then does not run.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
  }
  // remove_all deletes the folder with everything a test left in it, files and links alike.
  void TearDown() override { fs::remove_all(folder_); }

  static std::string Content(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  static void Put(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
  }
  // Counts every entry in the folder, so after writes to a single file a count of 1 shows that no
  // temporary sibling was left behind.
  int EntryCount() const {
    return static_cast<int>(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()));
  }

  fs::path folder_;
};

// Makes every write beyond limit bytes fail with EFBIG (as a full disk would
// fail it) for the life of the object; the signal that goes with it is ignored.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t limit) {
    // The current limits are saved first so the destructor can restore the soft and hard values
    // exactly as they were.
    getrlimit(RLIMIT_FSIZE, &saved_);
    // Going past RLIMIT_FSIZE raises SIGXFSZ, whose default action ends the process; with the
    // signal ignored, the write call fails with EFBIG instead.
    old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit reduced = saved_;
    // Only the soft limit changes and the hard limit is kept, so raising the soft limit back in
    // the destructor is allowed.
    reduced.rlim_cur = limit;
    setrlimit(RLIMIT_FSIZE, &reduced);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, old_handler_);
  }

 private:
  rlimit saved_{};
  void (*old_handler_)(int) = nullptr;
};

TEST_F(AtomicFileTest, ReplacesContentAndLeavesNoTemporaryFile) {
  const fs::path file = folder_ / "options.ini";
  Put(file, "old content that is longer than the new one\n");
  // A mode other than the default is set so that the check after the write shows the replacement
  // keeps the original permissions.
  chmod(file.c_str(), 0640);
  std::string error;
  ASSERT_TRUE(WriteFileAtomically(file.string(), std::string_view("new\n"), &error)) << error;
  EXPECT_EQ(Content(file), "new\n");
  EXPECT_EQ(EntryCount(), 1);
  struct stat info;
  ASSERT_EQ(stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
}

TEST_F(AtomicFileTest, CreatesMissingFileAndWritesEmptyContent) {
  const fs::path file = folder_ / "new.ini";
  ASSERT_TRUE(WriteFileAtomically(file.string(), std::string_view("x=1\n"), nullptr));
  EXPECT_EQ(Content(file), "x=1\n");
  ASSERT_TRUE(WriteFileAtomically(file.string(), std::string_view(), nullptr));
  EXPECT_EQ(fs::file_size(file), 0u);
}

TEST_F(AtomicFileTest, FailedWriteKeepsOldFileIntact) {
  const fs::path file = folder_ / "options.ini";
  const std::string old = "Version=1\n\n[File]\nDataSigned=enable\n";
  Put(file, old);
  const std::string big(64 * 1024, 'x');
  std::string error;
  bool written = true;
  {
    // 4096 bytes is far below the 64 KiB payload, so the write fails part way; the block ends the
    // limit before the checks read the file back.
    FileSizeLimit limit(4096);
    written = WriteFileAtomically(file.string(), big, &error);
  }
  EXPECT_FALSE(written);
  EXPECT_NE(error.find(file.string()), std::string::npos) << error;
  EXPECT_EQ(Content(file), old);
  EXPECT_EQ(EntryCount(), 1) << "the temporary file must be removed";
}

TEST_F(AtomicFileTest, MissingFolderOrEmptyPathFailsWithReason) {
  std::string error;
  EXPECT_FALSE(WriteFileAtomically((folder_ / "no" / "such.ini").string(), std::string_view("a"),
                                   &error));
  EXPECT_NE(error.find("such.ini"), std::string::npos) << error;
  error.clear();
  // An empty path has no file name to put in the message, so only a non-empty error is required.
  EXPECT_FALSE(WriteFileAtomically("", std::string_view("a"), &error));
  EXPECT_FALSE(error.empty());
}

TEST_F(AtomicFileTest, SymbolicLinkStaysALinkToTheNewContent) {
  const fs::path real = folder_ / "real.ini";
  const fs::path link = folder_ / "link.ini";
  Put(real, "old");
  fs::create_symlink(real, link);
  // Writing through the link must change the file it points to and must not replace the link with
  // a regular file.
  ASSERT_TRUE(WriteFileAtomically(link.string(), std::string_view("new"), nullptr));
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(Content(real), "new");
}

}  // namespace
}  // namespace kv
