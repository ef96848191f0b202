/*
 * Tests Options and AppOptions: their sections of typed properties and defaults, saving to and
 * loading from an ini file under the default path, keeping the text the sections do not own,
 * leaving file and memory whole when a save fails, copying with Assign and Clone, and finding the
 * default path. Describe turns a property or a whole option set into text lines, so two sets
 * compare in one check, and ChangeListed moves every listed property off its value. The fixture
 * points XDG_CONFIG_HOME at a fresh temporary folder for each test and restores it afterwards.
 */
#include "config/options.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "config/ini_string_list.h"
#include "config/options_path.h"
#include "foundation/utf8.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

// Every field of a property as one line, to compare whole option sets.
std::string Describe(const BProperty& p) {
  std::ostringstream out;
  // Flags print as a number, and the name may be empty, as the unstored properties below show.
  out << p.Flags() << " " << Utf16ToUtf8(p.Name()) << " = ";
  // Each cast is tried in turn, not as alternatives: ParserDir prints both its string and its
  // expansion, so a PDir is also a PString.
  if (auto* b = dynamic_cast<const PBool*>(&p)) out << b->Value() << "/" << b->Default();
  if (auto* i = dynamic_cast<const PInt*>(&p)) {
    out << i->Value() << " " << i->Minimum() << ".." << i->Maximum();
  }
  if (auto* l = dynamic_cast<const PList*>(&p)) {
    out << l->Index() << " of " << Utf16ToUtf8(l->Items());
  }
  // Switches back to decimal, so the numbers from a later cast do not print in hex.
  if (auto* c = dynamic_cast<const PColor*>(&p)) out << std::hex << c->Color() << std::dec;
  if (auto* f = dynamic_cast<const PFont*>(&p)) out << Utf16ToUtf8(f->Text());
  if (auto* s = dynamic_cast<const PString*>(&p)) out << Utf16ToUtf8(s->Value());
  if (auto* d = dynamic_cast<const PDir*>(&p)) out << " -> " << Utf16ToUtf8(d->Expanded());
  if (auto* w = dynamic_cast<const PWindowPos*>(&p)) {
    out << w->X() << "," << w->Y() << "," << w->Width() << "," << w->Height() << ","
        << w->Maximized();
  }
  return out.str();
}

std::vector<std::string> Describe(const Options& options) {
  std::vector<std::string> lines;
  for (const BPropertySection* section : options.Sections()) {
    for (const BProperty* p : section->Properties()) {
      lines.push_back(Utf16ToUtf8(section->Name()) + ": " + Describe(*p));
    }
  }
  return lines;
}

// Gives every listed property a value different from its default.
void ChangeListed(Options& options) {
  for (BPropertySection* section : options.Sections()) {
    for (BProperty* p : section->Properties()) {
      if (!p->Listed()) continue;
      if (auto* b = dynamic_cast<PBool*>(p)) b->Set(!b->Value());
      // Taking the index modulo the item count wraps the last item to the first, so the index
      // changes whenever the list has two or more items.
      if (auto* l = dynamic_cast<PList*>(p)) l->SetIndex((l->Index() + 1) % l->ItemCount());
      // XOR with a nonzero mask always gives a different color.
      if (auto* c = dynamic_cast<PColor*>(p)) c->Set(c->Color() ^ 0x123456);
      if (auto* f = dynamic_cast<PFont*>(p)) {
        // Name, size, italic and bold all change at once.
        f->Set(u"DejaVu Sans Mono", f->Size() + 3, !f->Italic(), !f->Bold());
      }
      // The appended text holds non-ASCII characters, so saving and loading must carry UTF-8
      // through unchanged.
      if (auto* s = dynamic_cast<PString*>(p)) s->Set(s->Value() + u"/Stände ✓");
    }
  }
}

std::string FileText(const std::string& path) {
  // Binary mode keeps the bytes exactly as written, line ends included.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class OptionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the XXXXXX in place, so the string's own buffer is passed and afterwards
    // holds the name of the created folder.
    std::string pattern = (fs::temp_directory_path() / "korvane-options-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    const char* old = std::getenv("XDG_CONFIG_HOME");
    // The old value is kept for TearDown; if the variable was absent, the optional stays empty and
    // TearDown unsets it.
    if (old) saved_xdg_ = old;
    // From here on, DefaultOptionsPath resolves below the temporary folder, whose config folder
    // does not exist yet.
    setenv("XDG_CONFIG_HOME", (folder_ / "config").c_str(), 1);
  }
  void TearDown() override {
    if (saved_xdg_) {
      setenv("XDG_CONFIG_HOME", saved_xdg_->c_str(), 1);
    } else {
      unsetenv("XDG_CONFIG_HOME");
    }
    // Removing the folder drops everything the test saved.
    fs::remove_all(folder_);
  }

  fs::path folder_;
  std::optional<std::string> saved_xdg_;
};

// The exact text a default AppOptions saves for a 1920 by 1080 screen: only stored properties
// appear, section by section, with a blank line before each header.
constexpr char kDefaultText[] =
    "Version=1\n"
    "\n[General]\n"
    "WindowPos=60,22,1800,945,0\n"
    "\n[File]\n"
    "FileShowDumpBytes=enable\nFileShowCommentOnline=enable\nDataDecimal=disable\n"
    "DataSigned=disable\nStringCodepage=ANSI\n"
    "\n[UI]\n"
    "StatusbarHighlightTimer=5\nFileSidePaneShow=enable\nFileSidePaneSide=Left\n"
    "FileSidePaneSize=28\nFileLowPaneShow=enable\nFileLowPaneSize=20\nFileLowPaneSplit=75\n"
    "FileMainPaneSplit=30\n"
    "\n[UIColors]\n"
    "LogBk=(255,255,255)\nLogTxt=(0,0,0)\nLogSelectLinesBk=(208,208,255)\n"
    "DumpBk=(232,232,255)\nDumpTxt=(32,32,32)\nDumpNoVaddress=(116,116,116)\n"
    "ListBk=(232,232,255)\nListTxt=(32,32,32)\nListInfocus=(192,192,255)\n"
    "ListOutfocus=(224,224,224)\nStatusbarHighlight=(255,255,0)\nDetailsMark=(0,128,128)\n"
    "\n[CodeColors]\n"
    "CodeBk=(232,232,255)\nCodeTxt=(32,32,32)\nAddressTxt=(43,145,175)\n"
    "CommentTxt=(128,128,128)\nNameTxt=(202,0,202)\nMnemonicTxt=(0,0,0)\n"
    "RegisterTxt=(101,101,101)\nNumberTxt=(0,202,0)\nMemoryTxt=(0,0,202)\n"
    "MarkerMk=(255,255,0)\nFoundBk=(255,255,0)\nSelectLinesBk=(208,208,255)\n"
    "CodeInfocus=(192,192,255)\nCodeOutfocus=(224,224,224)\nCodeClickAddress=(255,0,0)\n"
    "\n[Fonts]\n"
    "CodeFont=Consolas,9\nCommentFont=Consolas,9,1\nDumpFont=Consolas,9\nListFont=Verdana,8\n"
    "LogFont=Helv,9\n"
    "\n[SaveData]\n"
    "SaverDir=$\\Savers\nSaveFileData=Ask\n";

TEST_F(OptionsTest, DefaultOptionsSaveAsTheListedTextInSectionOrder) {
  AppOptions options(ScreenSize{1920, 1080});
  const std::string path = DefaultOptionsPath();
  // The path is the config folder, then a folder and a file named for the program.
  EXPECT_EQ(path, (folder_ / "config" / "korvane" / "korvane.ini").string());
  std::string error;
  // Save has to create the missing folders on the way.
  ASSERT_TRUE(options.Save(path, &error)) << error;
  EXPECT_EQ(FileText(path), kDefaultText);
  // The saved text also stays in Ini, byte for byte the same as the file.
  EXPECT_EQ(options.Ini.Text(), kDefaultText);
}

TEST_F(OptionsTest, SectionsAndTheirUnlistedDefaults) {
  const Options options(ScreenSize{1920, 1080});
  std::vector<std::string> names;
  std::vector<std::uint32_t> colors;
  std::vector<std::size_t> counts;
  for (const BPropertySection* section : options.Sections()) {
    names.push_back(Utf16ToUtf8(section->Name()));
    colors.push_back(section->Color());
    counts.push_back(section->Properties().size());
  }
  EXPECT_EQ(names, (std::vector<std::string>{"General", "File", "UI", "UIColors", "CodeColors",
                                             "Fonts", "SaveData"}));
  // The two upper bytes rise together from section to section while the low byte stays 0xFF.
  EXPECT_EQ(colors, (std::vector<std::uint32_t>{0x0000FF, 0x1818FF, 0x3030FF, 0x4848FF, 0x6060FF,
                                                0x7070FF, 0x8080FF}));
  // The counts include unlisted and unstored properties, so most sections hold more than the
  // default text shows.
  EXPECT_EQ(counts, (std::vector<std::size_t>{9, 11, 9, 13, 15, 8, 2}));

  const PWindowPos& window = options.General.WindowPos;
  EXPECT_EQ(Describe(window), "8 WindowPos = 60,22,1800,945,0");
  // rfind from position 0 can only match at the start, so this checks a prefix: the expansion must
  // begin with '/'.
  EXPECT_EQ(Describe(options.General.ParserDir).rfind("0  = $\\ -> /", 0), 0u);
  // An unstored property prints flags 0 and an empty name, then its value and range.
  EXPECT_EQ(Describe(options.General.LogSizeShift), "0  = 7 0..11");
  EXPECT_EQ(Describe(options.General.HistorySize), "0  = 16 0..64");
  EXPECT_EQ(Describe(options.File.DumpLineBytes), "0  = 16 4..256");
  EXPECT_EQ(Describe(options.File.DataOrder), "0 DataOrder = 0 of LE|BE");
  EXPECT_EQ(Describe(options.File.CodeMakeShift), "0  = 0 0..30");
  EXPECT_EQ(Describe(options.File.StringzMaxLength), "0  = 4096 8..65536");
  EXPECT_EQ(Describe(options.UI.FileSidePaneSize), "8 FileSidePaneSize = 28 0..80");
  EXPECT_EQ(Describe(options.UI.FileLowPaneSplit), "8 FileLowPaneSplit = 75 20..80");
  EXPECT_EQ(Describe(options.UI.FileMainPaneSplit), "8 FileMainPaneSplit = 30 0..50");
  EXPECT_EQ(Describe(options.UIColors.LogAccentTxt), "0  = ff");
  EXPECT_EQ(Describe(options.Fonts.StatusFont), "0  = Helv,10");
  EXPECT_EQ(Describe(options.Fonts.Reserved1), "0  = Tahoma,8");
}

TEST_F(OptionsTest, SaveAndLoadRoundTripEveryOption) {
  AppOptions saved(ScreenSize{1920, 1080});
  ChangeListed(saved);
  saved.File.DumpLineBytes.Set(32);  // internal: never stored
  saved.General.HistorySize.Set(3);
  const std::string path = DefaultOptionsPath();
  std::string error;
  ASSERT_TRUE(saved.Save(path, &error)) << error;

  AppOptions loaded(ScreenSize{1920, 1080});
  ASSERT_EQ(loaded.Load(path, &error), OptionsLoad::kLoaded) << error;
  // Both come back at their defaults after the load, so saved takes the defaults before the
  // comparison: neither value reaches the file.
  saved.File.DumpLineBytes.Set(16);
  saved.General.HistorySize.Set(16);
  EXPECT_EQ(Describe(loaded), Describe(saved));
  EXPECT_EQ(loaded.Ini.Path(), path);
  // The loaded text matches the text the save wrote.
  EXPECT_EQ(loaded.Ini.Text(), saved.Ini.Text());

  AppOptions defaults(ScreenSize{1920, 1080});
  EXPECT_NE(Describe(loaded), Describe(defaults)) << "the test changed something";
}

TEST_F(OptionsTest, LoadReadsHandWrittenTextAndSkipsWhatDoesNotFit) {
  const std::string path = DefaultOptionsPath();
  fs::create_directories(fs::path(path).parent_path());
  // CRLF line ends, a lower-case section name, blanks around '=' and trailing comments all read as
  // usual.
  std::ofstream(path) << "; written by hand\r\n"
                         "[file]\r\n"
                         "  DataSigned = enable ; sign\r\n"
                         "FileShowDumpBytes=yes\r\n"
                         "StringCodepage=utf8\r\n"
                         "[Fonts]\n"
                         "CodeFont=Fira Code,0\n"
                         "LogFont=Noto Sans,11,2\n";
  Options options;
  // These start away from their defaults, to show what Load does where the file's value is
  // unusable or missing.
  options.File.FileShowDumpBytes.Set(false);
  options.File.StringCodepage.SetIndex(1);
  options.UI.FileSidePaneShow.Set(false);
  std::string error;
  ASSERT_EQ(options.Load(path, &error), OptionsLoad::kLoaded) << error;
  EXPECT_TRUE(options.File.DataSigned.Value());
  EXPECT_TRUE(options.File.FileShowDumpBytes.Value()) << "unknown text: the default";
  EXPECT_EQ(options.File.StringCodepage.Index(), 1) << "items compare with case";
  // A font size of 0 is refused, so the font keeps its text from before the load.
  EXPECT_EQ(Utf16ToUtf8(options.Fonts.CodeFont.Text()), "Consolas,9");
  // A third field of 2 is accepted as written.
  EXPECT_EQ(Utf16ToUtf8(options.Fonts.LogFont.Text()), "Noto Sans,11,2");
  EXPECT_TRUE(options.UI.FileSidePaneShow.Value()) << "a missing key: the default";
}

TEST_F(OptionsTest, LoadOfMissingOrUnreadableFileChangesNothing) {
  Options options;
  options.File.DataSigned.Set(true);
  std::string error;
  EXPECT_EQ(options.Load(DefaultOptionsPath(), &error), OptionsLoad::kMissing);
  // A folder given as the path counts as a failure, not as missing, and the error names it.
  EXPECT_EQ(options.Load(folder_.string(), &error), OptionsLoad::kFailed);
  EXPECT_NE(error.find(folder_.string()), std::string::npos) << error;
  EXPECT_TRUE(options.File.DataSigned.Value());
  // Neither outcome loads the ini, so its state stays -1.
  EXPECT_EQ(options.Ini.State(), -1);
}

// Every write beyond limit bytes fails for the life of the object (EFBIG),
// as a full disk would fail it.
class FileSizeLimit {
 public:
  // SIGXFSZ would end the process on the first write past the limit; ignoring it first makes such
  // a write fail with EFBIG instead. Only the soft limit is lowered.
  explicit FileSizeLimit(rlim_t limit) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit reduced = saved_;
    reduced.rlim_cur = limit;
    setrlimit(RLIMIT_FSIZE, &reduced);
  }
  ~FileSizeLimit() {
    // The limit is restored before the handler, the reverse of the constructor's order, so no
    // SIGXFSZ can arrive once the old handler is back.
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, old_handler_);
  }

 private:
  rlimit saved_{};
  void (*old_handler_)(int) = nullptr;
};

TEST_F(OptionsTest, FailedSaveKeepsFileAndMemory) {
  AppOptions options;
  const std::string path = DefaultOptionsPath();
  std::string error;
  ASSERT_TRUE(options.Save(path, &error)) << error;
  const std::string before(options.Ini.Text());

  ChangeListed(options);
  const std::vector<std::string> changed = Describe(options);
  bool saved = true;
  {
    // 512 bytes is less than the options text, so the new file cannot be written whole.
    FileSizeLimit limit(512);
    saved = options.Save(path, &error);
  }
  EXPECT_FALSE(saved);
  EXPECT_NE(error.find("korvane.ini"), std::string::npos) << error;
  EXPECT_EQ(FileText(path), before) << "the old file stays whole";
  EXPECT_EQ(options.Ini.Text(), before) << "the stored text stays";
  EXPECT_EQ(Describe(options), changed) << "the values stay";
  // A single entry in the folder: the failed save left no temporary file beside the ini file.
  EXPECT_EQ(std::distance(fs::directory_iterator(fs::path(path).parent_path()),
                          fs::directory_iterator()),
            1);

  std::ofstream(folder_ / "plain") << "x";
  // A regular file stands where a folder is needed, so the save fails and the error names that
  // part of the path.
  EXPECT_FALSE(options.Save((folder_ / "plain" / "korvane.ini").string(), &error));
  EXPECT_NE(error.find("plain"), std::string::npos) << error;
}

TEST_F(OptionsTest, AssignCopiesSectionsNotTheText) {
  AppOptions app(ScreenSize{1280, 1024});
  ChangeListed(app);
  app.File.DataOrder.SetIndex(1);
  app.General.WindowPos.Set(5, 6, 7, 8, true);
  // app now holds a text of its own, which the copy must not take over.
  app.Ini.Reset();

  Options document;
  document.Assign(app);
  EXPECT_EQ(Describe(document), Describe(app));
  // Assign copies values only, so the document's ini stays unloaded.
  EXPECT_EQ(document.Ini.State(), -1);

  document.File.DataOrder.SetIndex(0);
  EXPECT_EQ(app.File.DataOrder.Index(), 1) << "the copy is independent";
  // Assigning an object to itself keeps its values.
  app.Assign(app);
  EXPECT_EQ(app.File.DataOrder.Index(), 1);

  for (BPropertySection* section : app.Sections()) {
    // Each cloned property gives the same description line as its original.
    const auto clone = section->Clone();
    ASSERT_EQ(clone->Properties().size(), section->Properties().size());
    for (std::size_t i = 0; i < clone->Properties().size(); ++i) {
      EXPECT_EQ(Describe(*clone->Properties()[i]), Describe(*section->Properties()[i]));
    }
  }
}

TEST_F(OptionsTest, WindowPlaceAndPaneSizesAreStoredButNotListed) {
  AppOptions saved(ScreenSize{1920, 1080});
  saved.General.WindowPos.Set(-8, 12, 1500, 900, true);
  saved.UI.FileSidePaneSize.Set(40);
  saved.UI.FileLowPaneSize.Set(0);
  // 20 and 50 sit at the ends of their ranges, as the Describe lines of the earlier test show.
  saved.UI.FileLowPaneSplit.Set(20);
  saved.UI.FileMainPaneSplit.Set(50);
  saved.General.LogSizeShift.Set(9);  // internal: never stored
  const std::string path = DefaultOptionsPath();
  std::string error;
  ASSERT_TRUE(saved.Save(path, &error)) << error;

  // Loaded with a smaller screen, so a value taken from the screen size instead of the file would
  // show up.
  AppOptions loaded(ScreenSize{800, 600});
  ASSERT_EQ(loaded.Load(path, &error), OptionsLoad::kLoaded) << error;
  EXPECT_EQ(Describe(loaded.General.WindowPos), "8 WindowPos = -8,12,1500,900,1");
  EXPECT_EQ(loaded.UI.FileSidePaneSize.Value(), 40);
  EXPECT_EQ(loaded.UI.FileLowPaneSize.Value(), 0);
  EXPECT_EQ(loaded.UI.FileLowPaneSplit.Value(), 20);
  EXPECT_EQ(loaded.UI.FileMainPaneSplit.Value(), 50);
  // LogSizeShift comes back at its default of 7, since it is never written.
  EXPECT_EQ(loaded.General.LogSizeShift.Value(), 7);

  // The options dialog shows listed properties only: these stay out of it.
  std::vector<std::string> kept;
  for (const BPropertySection* section : loaded.Sections()) {
    for (const BProperty* p : section->Properties()) {
      if (p->Stored() && !p->Listed()) kept.push_back(Utf16ToUtf8(p->Name()));
    }
  }
  EXPECT_EQ(kept, (std::vector<std::string>{"WindowPos", "FileSidePaneSize", "FileLowPaneSize",
                                            "FileLowPaneSplit", "FileMainPaneSplit"}));
}

TEST_F(OptionsTest, SaveKeepsWhatTheSectionsDoNotOwnInItsPlace) {
  const std::string path = DefaultOptionsPath();
  fs::create_directories(fs::path(path).parent_path());
  // The file mixes keys the sections own with foreign keys, a foreign section between owned ones,
  // a comment line, and a key with a trailing comment.
  std::ofstream(path, std::ios::binary) << "; kept by hand\n"
                                           "Version=1\n"
                                           "LastRun=2026-12-14\n"
                                           "\n[File]\n"
                                           "FileShowDumpBytes=disable\n"
                                           "FutureKey=42 ; from a later version\n"
                                           "DataSigned=enable\n"
                                           "\n[Recent]\n"
                                           "File.0=/home/u/a.exe\n"
                                           "File.1=/home/u/b b.dll\n"
                                           "\n[UI]\n"
                                           "FileSidePaneSize=33\n"
                                           "\n[History]\n"
                                           "MRUGlobalName.0=main\n";
  AppOptions options(ScreenSize{1920, 1080});
  std::string error;
  ASSERT_EQ(options.Load(path, &error), OptionsLoad::kLoaded) << error;
  EXPECT_FALSE(options.File.FileShowDumpBytes.Value());
  EXPECT_EQ(options.UI.FileSidePaneSize.Value(), 33);
  // Two values change: one whose key is in the file and one whose key is missing from it.
  options.File.FileShowDumpBytes.Set(true);
  options.File.DataDecimal.Set(true);
  ASSERT_TRUE(options.Save(path, &error)) << error;

  // Owned keys are replaced in their lines or added after the last line of
  // their section; missing sections go to the end, in the sections' order.
  std::string expected =
      "; kept by hand\n"
      "Version=1\n"
      "LastRun=2026-12-14\n"
      "\n[File]\n"
      "FileShowDumpBytes=enable\n"
      "FutureKey=42 ; from a later version\n"
      "DataSigned=enable\n"
      "FileShowCommentOnline=enable\nDataDecimal=enable\nStringCodepage=ANSI\n"
      "\n[Recent]\n"
      "File.0=/home/u/a.exe\n"
      "File.1=/home/u/b b.dll\n"
      "\n[UI]\n"
      "FileSidePaneSize=33\n"
      "StatusbarHighlightTimer=5\nFileSidePaneShow=enable\nFileSidePaneSide=Left\n"
      "FileLowPaneShow=enable\nFileLowPaneSize=20\nFileLowPaneSplit=75\nFileMainPaneSplit=30\n"
      "\n[History]\n"
      "MRUGlobalName.0=main\n"
      "\n[General]\n"
      "WindowPos=60,22,1800,945,0\n";
  // UIColors and the sections after it are absent from the file, so they come last, exactly as in
  // the default text.
  const std::string defaults = kDefaultText;
  expected += defaults.substr(defaults.find("\n[UIColors]"));
  EXPECT_EQ(FileText(path), expected);
  EXPECT_EQ(options.Ini.Text(), expected);
}

TEST_F(OptionsTest, LoadSaveLoadChangesNothing) {
  AppOptions first(ScreenSize{1920, 1080});
  ChangeListed(first);
  first.General.WindowPos.Set(1, 2, 3, 4, false);
  first.UI.FileLowPaneSplit.Set(44);
  // WritableIni gives the ini for writing the lists stored beside the options.
  BInifile& shared = first.WritableIni();
  // The second entry holds a leading blank, ';', '=' and a line break, all of which have to pass
  // through the escapes.
  ASSERT_TRUE(WriteIniList(shared, u"Recent", u"File", {u"/a b/c.exe", u" ; odd =name\n"}));
  ASSERT_TRUE(WriteIniList(shared, u"History", u"MRUGoTo", {u"401000", u"start"}));
  const std::string path = DefaultOptionsPath();
  std::string error;
  ASSERT_TRUE(first.Save(path, &error)) << error;
  const std::string written = FileText(path);

  // A different screen size, so only what the file holds can make the two sets equal.
  AppOptions second(ScreenSize{640, 480});
  ASSERT_EQ(second.Load(path, &error), OptionsLoad::kLoaded) << error;
  EXPECT_EQ(Describe(second), Describe(first));
  ASSERT_TRUE(second.Save(path, &error)) << error;
  EXPECT_EQ(FileText(path), written) << "a save of what was loaded writes the same bytes";

  // Constructed without a screen size, and still equal after the load.
  AppOptions third;
  ASSERT_EQ(third.Load(path, &error), OptionsLoad::kLoaded) << error;
  EXPECT_EQ(Describe(third), Describe(first));
  EXPECT_EQ(ReadIniList(third.Ini, u"Recent", u"File"),
            (std::vector<StringW>{u"/a b/c.exe", u" ; odd =name\n"}));
  EXPECT_EQ(ReadIniList(third.Ini, u"History", u"MRUGoTo"),
            (std::vector<StringW>{u"401000", u"start"}));
}

TEST_F(OptionsTest, WritableIniStartsAFreshTextOnlyWhenNothingWasLoaded) {
  Options options;
  ASSERT_EQ(options.Ini.State(), -1);
  EXPECT_FALSE(WriteIniList(options.Ini, u"Recent", u"File", {u"x"})) << "not loaded: ignored";
  ASSERT_TRUE(WriteIniList(options.WritableIni(), u"Recent", u"File", {u"x"}));
  // WritableIni reset the text first, so the version line leads and the new section follows after
  // a blank line.
  EXPECT_EQ(options.Ini.Text(), "Version=1\n\n[Recent]\nFile.0=x\n");
  // A second call finds a state other than -1 and leaves the text as it is.
  options.WritableIni();
  EXPECT_EQ(options.Ini.Text(), "Version=1\n\n[Recent]\nFile.0=x\n") << "kept once started";
}

// Not a fixture test, so it saves and restores XDG_CONFIG_HOME and HOME itself.
TEST(OptionsPathTest, FollowsXdgThenHome) {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  const char* home = std::getenv("HOME");
  const std::optional<std::string> savedXdg = xdg ? std::optional<std::string>(xdg) : std::nullopt;
  const std::optional<std::string> savedHome =
      home ? std::optional<std::string>(home) : std::nullopt;

  setenv("HOME", "/home/tester", 1);
  setenv("XDG_CONFIG_HOME", "/xdg/", 1);
  // An absolute XDG_CONFIG_HOME is used, and its trailing slash is not doubled.
  EXPECT_EQ(DefaultOptionsPath(), "/xdg/korvane/korvane.ini");
  setenv("XDG_CONFIG_HOME", "relative/config", 1);
  // A relative value is ignored and HOME/.config is used instead, just as when the variable is
  // unset.
  EXPECT_EQ(DefaultOptionsPath(), "/home/tester/.config/korvane/korvane.ini");
  unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(DefaultOptionsPath(), "/home/tester/.config/korvane/korvane.ini");

  // Each variable is set back to its old value, or unset if it was absent before.
  savedXdg ? setenv("XDG_CONFIG_HOME", savedXdg->c_str(), 1) : unsetenv("XDG_CONFIG_HOME");
  savedHome ? setenv("HOME", savedHome->c_str(), 1) : unsetenv("HOME");
}

}  // namespace
}  // namespace kv
