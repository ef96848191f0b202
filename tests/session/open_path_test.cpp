// File names that are not UTF-8 through the open rules: the dialog finds the
// file, OK hands over a record whose path opens the same file, the recent
// files keep the name, and the ini list they are stored in gives it back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "config/ini_file.h"
#include "config/ini_string_list.h"
#include "document/parse_record.h"
#include "foundation/path_text.h"
#include "parsers/file_parser_list.h"
#include "platform/mapped_file.h"
#include "session/open_dialog_model.h"

namespace kv {
namespace {

class OpenPath : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/korvane-path-XXXXXX";
    folder_ = mkdtemp(pattern);
    parsers_.AddInternalParser();
  }
  void TearDown() override {
    for (const std::string& file : files_) std::remove(file.c_str());
    rmdir(folder_.c_str());
  }
  std::string Make(const std::string& name, const std::string& content) {
    const std::string file = folder_ + "/" + name;
    std::ofstream(file, std::ios::binary) << content;
    files_.push_back(file);
    return file;
  }

  std::string folder_;
  std::vector<std::string> files_;
  FileParserList parsers_;
};

TEST_F(OpenPath, NamesThatAreNotUtf8OpenAndStayInTheRecentFiles) {
  struct Row {
    const char* what;
    std::string name;
  };
  const Row rows[] = {
      {"Latin-1 e-acute", "caf\xE9.bin"},
      {"UTF-8 e-acute", "caf\xC3\xA9.bin"},
      {"a stray continuation byte and FF", "x\x80y\xFF"},
      {"an encoded surrogate", "s\xED\xB3\xA9"},
      {"both forms side by side", "\xE9\xC3\xA9"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const std::string content = "bytes of " + std::string(row.what);
    const std::string file = Make(row.name, content);
    OpenRecord open;
    open.fileName = StringW(PathToText(file));
    OpenDialogModel dialog(parsers_, open);
    dialog.Begin();
    ASSERT_TRUE(dialog.FileExists()) << dialog.FileProblem();
    ASSERT_TRUE(dialog.Accept());
    ASSERT_NE(open.record, nullptr);
    EXPECT_EQ(TextToPath(open.record->Path()), file) << "the record names the same bytes";

    MappedFile mapped;
    ASSERT_TRUE(mapped.Open(TextToPath(open.record->Path())));
    EXPECT_EQ(mapped.Size(), static_cast<std::int64_t>(content.size()));

    // The recent files hold the name and come back from their ini list.
    ASSERT_GT(open.recentFiles.Count(), 0);
    EXPECT_EQ(TextToPath(open.recentFiles.At(0)), file);
    BInifile ini;
    ini.Reset();
    ASSERT_TRUE(WriteIniList(ini, u"Recent", u"File", {open.recentFiles.At(0)}));
    BInifile reread;
    reread.LoadText(ini.Text());
    const std::vector<StringW> back = ReadIniList(reread, u"Recent", u"File");
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(TextToPath(back[0]), file);
  }
}

}  // namespace
}  // namespace kv
