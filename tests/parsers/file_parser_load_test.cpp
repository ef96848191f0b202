// Loading parser libraries: every step and error text of Load, the start-log
// lines of LoadParser, the folder order, probing and the second-parser list.
#include <dlfcn.h>

#include <string>
#include <vector>

#include "document/document_log.h"
#include "foundation/address_text.h"
#include "parser_test_support.h"
#include "parsers/file_parser_binary.h"
#include "parsers/file_parser_list.h"

namespace kv::testing_parsers {
namespace {

// The " at <address>" continuation of a loaded library.
std::string AtText(const BFileParser& parser) {
  // The expected suffix of the "loaded" line: the library's load address as address text, at the
  // width AddressWidth picks for that same address.
  const auto address = static_cast<Address>(parser.LoadAddress());
  return " at " + StringW(AddressText(address, AddressWidth(address)).Text()).ToUtf8();
}

// One plug-in's expected start-log outcome: its base name, the return value expected from
// LoadParser, and the exact log lines.
struct LoadRow {
  const char* plugin;
  bool loaded;
  // Start-log lines; "{path}" stands for the plug-in's path.
  std::vector<std::string> lines;
};

std::string Expand(std::string line, const std::string& path) {
  const std::size_t at = line.find("{path}");
  if (at != std::string::npos) line.replace(at, 6, path);
  return line;
}

// Each row gets a fresh list and log, so no row sees another row's parsers or log lines. Every
// outcome ends in a blank line. A loaded library's first line carries its tag: the identifier as
// eight hex digits, "(no-savefile)" for bare, or "(second)".
TEST(FileParserLoad, StartLogLinesOfEveryLoadOutcome) {
  const std::vector<LoadRow> rows = {
      {"complete", true, {"{path}  (ID:00012345)", "  'Complete test parser' loaded", ""}},
      {"bare", true, {"{path}  (no-savefile)", "  'bare.kvn32' loaded", ""}},
      {"id10000", true, {"{path}  (ID:00010000)", "  'id10000.kvn32' loaded", ""}},
      {"second", true, {"{path}  (second)", "  'Second test parser' loaded", ""}},
      {"version2507", false, {"{path}", "  ERROR: API version is mismatch", ""}},
      {"idffff", false, {"{path}", "  ERROR: KvnID above 0xFFFF", ""}},
      {"noiknow", false, {"{path}", "  ERROR: no IKnowThisFile", ""}},
      {"noparse", false, {"{path}", "  ERROR: no ParseFile", ""}},
  };
  // Refused libraries log only the path, then "  ERROR: " with the reason.
  for (const LoadRow& row : rows) {
    SCOPED_TRACE(row.plugin);
    FileParserList list;
    DocumentLog log;
    const StringW file = StringW::FromUtf8(std::string(row.plugin) + ".kvn32");
    EXPECT_EQ(list.LoadParser(PluginDir(), file, log), row.loaded);
    const std::string path = StringW(PluginDir() + file).ToUtf8();
    std::vector<std::string> expected;
    for (const std::string& line : row.lines) expected.push_back(Expand(line, path));
    if (row.loaded) {
      // A second parser lands in SecondParsers instead of MainParsers, so the one loaded parser is
      // taken from whichever list holds it.
      const bool second = list.SecondParsers().size() == 1;
      const BFileParser& parser = second ? *list.SecondParsers()[0] : *list.MainParsers()[0];
      expected[1] += AtText(parser);
      EXPECT_EQ(list.MainParsers().size() + list.SecondParsers().size(), 1u);
    } else {
      EXPECT_TRUE(list.MainParsers().empty());
      EXPECT_TRUE(list.SecondParsers().empty());
    }
    EXPECT_EQ(Texts(log), expected);
  }
}

// The error text comes from the system loader, so only a fragment is checked. For the non-library
// file, that fragment is the file's own name.
TEST(FileParserLoad, LoaderErrorsKeepTheLoadersText) {
  // A missing file, a file that is no library, and a library importing a
  // function the program does not export (RTLD_NOW refuses it at once).
  TempDir temp;
  // The file holds the seven bytes "not ELF", which dlopen cannot map as a library.
  temp.File("text.kvn32", {'n', 'o', 't', ' ', 'E', 'L', 'F'});
  struct Row {
    StringW folder;
    const char* file;
    const char* fragment;
  };
  const std::vector<Row> rows = {
      {StringW::FromUtf8(temp.Path()), "missing.kvn32", "No such file"},
      {StringW::FromUtf8(temp.Path()), "text.kvn32", "text.kvn32"},
      {PluginDir(), "missingimport.kvn32", "KvnFileNoSuchFunction"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.file);
    FileParserList list;
    DocumentLog log;
    EXPECT_FALSE(list.LoadParser(row.folder, StringW::FromUtf8(row.file), log));
    const std::vector<std::string> lines = Texts(log);
    // Every failure logs exactly three lines: the full path, the error, and a blank line.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], StringW(row.folder + StringW::FromUtf8(row.file)).ToUtf8());
    EXPECT_EQ(lines[1].rfind("  ERROR: ", 0), 0u) << lines[1];
    EXPECT_NE(lines[1].find(row.fragment), std::string::npos) << lines[1];
    EXPECT_EQ(lines[2], "");
  }
}

// A library that faults while it is being loaded or asked about a file is
// refused or passed over; the program goes on.
TEST(FileParserLoad, FaultsInsideTheLibraryOutsideParseFileAreContained) {
  // badtitle faults inside the library during LoadParser. The fault is logged as an exception line
  // with a code and an address, and the load returns false.
  FileParserList list;
  DocumentLog log;
  EXPECT_FALSE(list.LoadParser(PluginDir(), u"badtitle.kvn32", log));
  const std::vector<std::string> lines = Texts(log);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1].rfind("  ERROR: Exception code C0000005 at ", 0), 0u) << lines[1];

  // iknowcrash is added straight to the list, so it is only probed. It faults in its file check
  // and gets no offer, which leaves the internal parser as the only offer.
  list.Add(LoadPlugin("iknowcrash"));
  list.AddInternalParser();
  const std::vector<ParserOffer> offers = list.ProbeFile(u"/x.bin");
  ASSERT_EQ(offers.size(), 1u);
  EXPECT_EQ(offers[0].parser->Title().ToUtf8(), "Binary(internal)");
}

TEST(FileParserLoad, FieldsTakenFromTheExports) {
  std::unique_ptr<BFileParser> complete = LoadPlugin("complete");
  EXPECT_EQ(complete->ApiVersion(), 2506);
  EXPECT_EQ(complete->Id(), 0x12345u);
  EXPECT_EQ(complete->Flags(), 0u);
  EXPECT_EQ(complete->Title().ToUtf8(), "Complete test parser");
  EXPECT_EQ(complete->Path(), PluginPath("complete"));
  EXPECT_FALSE(complete->IsBusy());
  // The load address is the start of the mapped library.
  Dl_info info{};
  // RTLD_NOLOAD returns a handle only because LoadPlugin has already mapped the library. dladdr on
  // ParseFile then gives the mapping's base in dli_fbase. The dlclose only drops the reference
  // that this dlopen added.
  void* handle = dlopen(PluginPath("complete").ToUtf8().c_str(), RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(handle, nullptr);
  ASSERT_NE(dladdr(dlsym(handle, "ParseFile"), &info), 0);
  dlclose(handle);
  EXPECT_EQ(complete->LoadAddress(), reinterpret_cast<std::uintptr_t>(info.dli_fbase));

  // bare exports no version, identifier or title. The fields read 0, 0 and the library's file
  // name.
  std::unique_ptr<BFileParser> bare = LoadPlugin("bare");
  EXPECT_EQ(bare->ApiVersion(), 0);
  EXPECT_EQ(bare->Id(), 0u);
  EXPECT_EQ(bare->Title().ToUtf8(), "bare.kvn32");

  // The internal parser has no library.
  FileParserBinary binary;
  EXPECT_EQ(binary.Title().ToUtf8(), "Binary(internal)");
  EXPECT_EQ(binary.Id(), 1u);
  EXPECT_EQ(binary.LoadAddress(), 0u);
}

// The names sort as a, b, c, d, e, f. c_complete.KVN32 and f_upper.LUA show that extensions match
// in any case, and e_notes.txt is skipped. b_second goes to the second list, so the main list
// skips it, and the internal parser comes last.
TEST(FileParserLoad, FolderLoadsLibrariesAndScriptsInNameOrderThenTheInternalParser) {
  TempDir temp;
  temp.CopyPlugin("second", "b_second.kvn32");
  temp.CopyPlugin("complete", "c_complete.KVN32");
  temp.CopyPlugin("bare", "a_bare.kvn32");
  temp.File("d_script.lua", {'-', '-'});
  temp.File("e_notes.txt", {'x'});
  temp.File("f_upper.LUA", {'-', '-'});
  FileParserList list;
  // A stand-in for script parsers: it records the paths it is asked to load.
  std::vector<std::string> scripts;
  // This subclass overrides only Load. It records the path it was given and sets path_ first,
  // because title_ is taken from FileNamePart, which gives a title such as "d_script.lua".
  struct Script : BFileParser {
    explicit Script(std::vector<std::string>& seen) : seen_(seen) {}
    bool Load(const StringW& path) override {
      seen_.push_back(path.ToUtf8());
      path_ = path;
      title_ = FileNamePart();
      return true;
    }
    std::vector<std::string>& seen_;
  };
  list.SetScriptParserFactory([&] { return std::make_unique<Script>(scripts); });
  DocumentLog log;
  list.LoadParsers(StringW::FromUtf8(temp.Path()), log);

  std::vector<std::string> mainTitles;
  for (const auto& parser : list.MainParsers()) mainTitles.push_back(parser->Title().ToUtf8());
  EXPECT_EQ(mainTitles, (std::vector<std::string>{"a_bare.kvn32", "Complete test parser", "d_script.lua",
                                                  "f_upper.LUA", "Binary(internal)"}));
  ASSERT_EQ(list.SecondParsers().size(), 1u);
  EXPECT_EQ(list.SecondParsers()[0]->Title().ToUtf8(), "Second test parser");
  EXPECT_EQ(scripts, (std::vector<std::string>{temp.Path() + "d_script.lua", temp.Path() + "f_upper.LUA"}));
  // Script parsers have no load address: their "loaded" line ends there.
  const std::vector<std::string> lines = Texts(log);
  // Five entries are loaded (a, b, c, d, f) at three lines each, giving 15 lines. The log follows
  // name order including the second parser, so d_script's lines are 9 to 11.
  ASSERT_EQ(lines.size(), 15u);
  EXPECT_EQ(lines[9], temp.Path() + "d_script.lua  (no-savefile)");
  EXPECT_EQ(lines[10], "  'd_script.lua' loaded");
  EXPECT_EQ(lines[11], "");
}

// The factory is used only when the last extension is "lua" in any case. "/p/lua" has no
// extension, ".luac" differs, and "x.lua.kvn32" ends in kvn32. Those paths get a plain
// BFileParser, and made stays at 3.
TEST(FileParserLoad, ScriptParsersAreChosenByExtensionInAnyCase) {
  FileParserList list;
  int made = 0;
  list.SetScriptParserFactory([&] {
    ++made;
    return std::make_unique<FileParserBinary>();
  });
  for (const char16_t* path : {u"/p/elf.lua", u"/p/ELF.LUA", u"/p/x.Lua"}) {
    EXPECT_NE(dynamic_cast<FileParserBinary*>(list.CreateParser(path).get()), nullptr);
  }
  EXPECT_EQ(made, 3);
  for (const char16_t* path : {u"/p/elf.kvn32", u"/p/lua", u"/p/x.luac", u"/p/x.lua.kvn32"}) {
    std::unique_ptr<BFileParser> parser = list.CreateParser(path);
    ASSERT_NE(parser, nullptr);
    EXPECT_EQ(typeid(*parser), typeid(BFileParser));
  }
  EXPECT_EQ(made, 3);
}

// Six libraries are added in this order, then the internal parser. Offers keep the list order.
TEST(FileParserProbe, OffersAcceptingParsersInListOrderWithTheirProposals) {
  FileParserList list;
  for (const char* name : {"complete", "refuse", "processor2", "processor0", "dataonly", "second"}) {
    list.Add(LoadPlugin(name));
  }
  list.AddInternalParser();
  const StringW file = u"/data/some file.bin";
  const std::vector<ParserOffer> offers = list.ProbeFile(file);
  std::vector<std::string> titles;
  for (const ParserOffer& offer : offers) titles.push_back(offer.parser->Title().ToUtf8());
  // refuse says no; processor 2, and processor 0 with a code size, are not
  // offered; the second parser is never asked; the internal parser is last.
  EXPECT_EQ(titles, (std::vector<std::string>{"Complete test parser", "dataonly.kvn32", "Binary(internal)"}));
  ASSERT_EQ(offers.size(), 3u);

  // The record holds the proposal the library wrote during probing, along with the probed path.
  // DocumentId is still 0 because no document exists yet.
  const ParseRecord& complete = *offers[0].record;
  EXPECT_EQ(complete.CodeSize(), 32);
  EXPECT_EQ(complete.Processor(), kProcessorX86);
  EXPECT_EQ(complete.BaseAddress(), 0x400000);
  EXPECT_EQ(complete.Flags(), 0x400u | 0x1000u | 0x8000u);
  EXPECT_EQ(complete.DocumentId(), 0u);
  EXPECT_EQ(StringW(complete.Path()), file);

  // The internal parser proposes no code size and base address 0.
  const ParseRecord& binary = *offers[2].record;
  EXPECT_EQ(binary.CodeSize(), 0);
  EXPECT_EQ(binary.Processor(), kProcessorX86);
  EXPECT_EQ(binary.Flags(), 0x7F10u);
  EXPECT_EQ(binary.BaseAddress(), 0);
}

// The probe record is 42 fixed bytes plus two bytes per UTF-16 unit of the path. "/a/b.exe" has 8
// units, giving 58 bytes.
TEST(FileParserProbe, RecordLayoutsAreTheOnesLibrariesRead) {
  const StringW path = u"/a/b.exe";
  ProbeRecord probe(path);
  EXPECT_EQ(probe.ByteSize(), 42 + path.size() * 2);
  probe.SetFlags(0x8000);
  probe.SetCodeSize(16);
  probe.SetProcessor(1);
  probe.SetBaseAddress(-2);
  const auto* bytes = probe.Data();
  const std::vector<std::uint8_t> head(bytes, bytes + 24);
  // The fields are little-endian. Flags 0x8000 appear as 00 80 at offsets 8 and 9. Base address -2
  // is the eight bytes FE FF FF FF FF FF FF FF at offset 16.
  EXPECT_EQ(head, (std::vector<std::uint8_t>{16, 0, 0, 0, 0, 0, 0, 0, 0, 0x80, 0, 0, 16, 0, 1, 0,  //
                                             0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(reinterpret_cast<const FILE_PROBE_DATA*>(bytes)->fileName, path);

  // The parse record is 8 bytes longer (50 against 42). Its first 40 bytes are copied from the
  // probe, and both programPrivate words start at zero.
  std::unique_ptr<ParseRecord> record = probe.MakeParseRecord();
  EXPECT_EQ(record->ByteSize(), 50 + path.size() * 2);
  EXPECT_EQ(std::vector<std::uint8_t>(record->Data(), record->Data() + 40),
            std::vector<std::uint8_t>(bytes, bytes + 40));
  const auto* parse = reinterpret_cast<const FILE_PARSE_DATA*>(record->Data());
  EXPECT_EQ(parse->programPrivate[0], 0u);
  EXPECT_EQ(parse->programPrivate[1], 0u);
  EXPECT_EQ(StringW(parse->fileName), path);
}

// complete has a nonzero identifier, so it gets both second parsers in the order they were added,
// busysecond included. bare has identifier 0 and gets none.
TEST(FileParserList, SecondParsersAreOfferedOnlyBesideAMainParserWithAnIdentifier) {
  FileParserList list;
  BFileParser* complete = list.Add(LoadPlugin("complete"));
  BFileParser* bare = list.Add(LoadPlugin("bare"));
  BFileParser* second = list.Add(LoadPlugin("second"));
  BFileParser* busy = list.Add(LoadPlugin("busysecond"));
  EXPECT_EQ(list.SecondParsersFor(*complete), (std::vector<BFileParser*>{second, busy}));
  EXPECT_TRUE(list.SecondParsersFor(*bare).empty());
}

}  // namespace
}  // namespace kv::testing_parsers
