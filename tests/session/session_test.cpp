// The session: options and recent files read at start and written back with
// what else the options file holds; the services of every document.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "session/session.h"

namespace kv {
namespace {

class SessionFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/korvane-session-XXXXXX";
    // mkdtemp fills in the X's of the writable array in place and returns the created folder.
    folder_ = mkdtemp(pattern);
    options_ = folder_ + "/korvane.ini";
    parsers_ = folder_ + "/parsers";
  }
  // The whole folder goes, including the options file and anything the session wrote.
  void TearDown() override { std::system(("rm -rf '" + folder_ + "'").c_str()); }

  // Reads the whole file into one string.
  std::string Read(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  std::string folder_;
  std::string options_;
  std::string parsers_;
};

// A [Plugins] section the session does not own must survive a save. Recent files come back with
// the most recently added first.
TEST_F(SessionFiles, RecentFilesSurviveARestartBesideForeignSections) {
  std::ofstream(options_) << "Version=1\n[Plugins]\nfavourite=elf.lua\n";
  {
    std::string error;
    Session session(options_, parsers_, &error);
    EXPECT_EQ(error, "");
    session.Open().recentFiles.Add(u"/bin/ls");
    session.Open().recentFiles.Add(u"/usr/lib/x86_64-linux-gnu/libc.so.6");
    // Saved inside the scope, so the first session is gone before the file is read back.
    ASSERT_TRUE(session.SaveOptions(&error)) << error;
  }
  EXPECT_NE(Read(options_).find("[Plugins]\nfavourite=elf.lua\n"), std::string::npos) << Read(options_);
  std::string error;
  Session again(options_, parsers_, &error);
  ASSERT_EQ(again.Open().recentFiles.Count(), 2);
  EXPECT_EQ(again.Open().recentFiles.At(0), u"/usr/lib/x86_64-linux-gnu/libc.so.6");
  EXPECT_EQ(again.Open().recentFiles.At(1), u"/bin/ls");
  // The internal parser is always there, the last of the main parsers.
  ASSERT_FALSE(again.Parsers().MainParsers().empty());
  EXPECT_EQ(again.Parsers().MainParsers().back()->Title(), u"Binary(internal)");
}

TEST_F(SessionFiles, AnUnreadableOptionsFileKeepsTheDefaultsAndSaysWhy) {
  // A folder where the options file belongs makes the read fail. Defaults stay, the error says
  // "Cannot read", and saving to that path fails too.
  ASSERT_EQ(mkdir(options_.c_str(), 0700), 0);  // a folder where the file should be
  std::string error;
  Session session(options_, parsers_, &error);
  EXPECT_NE(error.find("Cannot read"), std::string::npos) << error;
  EXPECT_EQ(session.Open().recentFiles.Count(), 0);
  EXPECT_FALSE(session.SaveOptions(&error));
}

// Each factory is a std::function, which tests true only when it holds a target.
TEST(SessionServices, EveryLayerAboveTheDocumentIsPluggedIn) {
  const DocumentServices services = MakeDocumentServices();
  EXPECT_TRUE(services.makeParseRunner);
  EXPECT_TRUE(services.makeDecoder);
  EXPECT_TRUE(services.makeRegions);
  EXPECT_TRUE(services.makeReferences);
  EXPECT_TRUE(services.makeStringScan);
  EXPECT_TRUE(services.makeFindResults);
}

}  // namespace
}  // namespace kv
