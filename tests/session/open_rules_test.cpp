// The open-file dialog's rules: the controls a parser's proposal gives, the
// code-size clicks, the base-address field and OK's flags, then the whole
// dialog over a parser list of test parsers (busy parsers, the parser chosen
// last, second parsers, a name that is no file).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "document/parse_record.h"
#include "parsers/file_parser.h"
#include "parsers/file_parser_list.h"
#include "session/open_dialog_model.h"
#include "session/open_rules.h"

namespace kv {
namespace {

// A record shaped like a parser's proposal: code size, flags and base. The base defaults to
// 0x400000, and the path is fixed because only the controls are looked at.
std::unique_ptr<ParseRecord> Proposal(std::uint16_t codeSize, std::uint32_t flags, Address base = 0x400000) {
  auto record = std::make_unique<ParseRecord>(StringW(u"/tmp/file"));
  record->SetCodeSize(codeSize);
  record->SetFlags(flags);
  record->SetBaseAddress(base);
  return record;
}

TEST(OpenRules, ControlsFollowTheProposalsFlags) {
  struct Row {
    std::uint16_t codeSize;
    std::uint32_t flags;
    OpenControls expected;
  };
  // Fills the ten control fields in the order the rows give them: base editable, size, data, the
  // 16/32/64 radios, byte order enabled and checked, references enabled and checked.
  auto controls = [](bool base, std::uint16_t size, bool data, bool b16, bool b32, bool b64, bool beEnabled, bool be,
                     bool refersEnabled, bool refers) {
    OpenControls c;
    c.baseEditable = base;
    c.codeSize = size;
    c.dataEnabled = data;
    c.bits16Enabled = b16;
    c.bits32Enabled = b32;
    c.bits64Enabled = b64;
    c.bigEndianEnabled = beEnabled;
    c.bigEndian = be;
    c.refersEnabled = refersEnabled;
    c.refers = refers;
    return c;
  };
  const std::vector<Row> rows = {
      // The internal parser: data proposed, every size and the base open to the user, byte order chosen.
      {0, 0x7F10, controls(true, 0, true, true, true, true, true, false, false, false)},
      // A 32-bit executable with a fixed base: only its own radio, references proposed.
      {32, 0x8000, controls(false, 32, false, false, false, false, false, false, true, true)},
      // 64-bit code with the 64-bit choice and the reference scan.
      {64, 0x8800 | 0x1000, controls(true, 64, false, false, false, true, false, false, true, true)},
      // Big-endian fixed by the parser (bit 14 without 13): checked and disabled.
      {16, 0x4000, controls(false, 16, false, false, false, false, false, true, true, false)},
      // Bit 13 without bit 14: the byte order is not offered, little-endian.
      {16, 0x2000, controls(false, 16, false, false, false, false, false, false, true, false)},
      // References proposed for a data file: the box stays unchecked and disabled.
      {0, 0x8000, controls(false, 0, false, false, false, false, false, false, false, false)},
      // An odd code size counts as data.
      {8, 0x8000, controls(false, 0, false, false, false, false, false, false, false, false)},
  };
  for (const Row& row : rows) {
    // Compared field by field, each message naming the row's size and flags, so a failure shows
    // which control and which proposal differ.
    const OpenControls got = ControlsFor(*Proposal(row.codeSize, row.flags));
    const std::string at = "code size " + std::to_string(row.codeSize) + ", flags " + std::to_string(row.flags);
    EXPECT_EQ(got.baseEditable, row.expected.baseEditable) << at;
    EXPECT_EQ(got.codeSize, row.expected.codeSize) << at;
    EXPECT_EQ(got.dataEnabled, row.expected.dataEnabled) << at;
    EXPECT_EQ(got.bits16Enabled, row.expected.bits16Enabled) << at;
    EXPECT_EQ(got.bits32Enabled, row.expected.bits32Enabled) << at;
    EXPECT_EQ(got.bits64Enabled, row.expected.bits64Enabled) << at;
    EXPECT_EQ(got.bigEndianEnabled, row.expected.bigEndianEnabled) << at;
    EXPECT_EQ(got.bigEndian, row.expected.bigEndian) << at;
    EXPECT_EQ(got.refersEnabled, row.expected.refersEnabled) << at;
    EXPECT_EQ(got.refers, row.expected.refers) << at;
  }
}

TEST(OpenRules, StringBoxesAndBaseTextComeFromTheRecord) {
  // A base of 0x100000000 is shown as two 8-digit hex halves joined by a backtick,
  // 00000001`00000000. A zero base shows as a plain "0".
  const OpenControls got = ControlsFor(*Proposal(32, 0x100000 | 0x400000, 0x100000000));
  EXPECT_TRUE(got.wideOdd);
  EXPECT_FALSE(got.wideEven);
  EXPECT_TRUE(got.ascii);
  EXPECT_EQ(got.baseText, u"00000001`00000000");
  EXPECT_EQ(ControlsFor(*Proposal(32, 0, 0)).baseText, u"0");
}

TEST(OpenRules, DataClearsTheReferencesAndAnotherSizeEnablesThemUnchecked) {
  // The proposal starts with references checked. Choosing data unchecks and disables them.
  // Choosing 32 enables them again but leaves them unchecked. 64 is not allowed for this proposal,
  // so that click keeps 32.
  OpenControls controls = ControlsFor(*Proposal(32, 0x0700 | 0x8000));
  ASSERT_TRUE(controls.refers);
  ChooseCodeSize(controls, kCodeSizeData);
  EXPECT_EQ(controls.codeSize, kCodeSizeData);
  EXPECT_FALSE(controls.refers);
  EXPECT_FALSE(controls.refersEnabled);
  ChooseCodeSize(controls, 32);
  EXPECT_TRUE(controls.refersEnabled);
  EXPECT_FALSE(controls.refers) << "enabled again, but unchecked";
  // A disabled radio changes nothing.
  ChooseCodeSize(controls, 64);
  EXPECT_EQ(controls.codeSize, 32);
  EXPECT_TRUE(CodeSizeAllowed(controls, 32));
  EXPECT_FALSE(CodeSizeAllowed(controls, 64));
}

TEST(OpenRules, BaseAddressFieldTakesHexDigitsAndBackticks) {
  // Backspace is taken along with the hex digits and the backtick.
  for (char16_t c : std::u16string(u"0123456789abcdefABCDEF`\b")) EXPECT_TRUE(IsBaseAddressCharacter(c)) << int(c);
  for (char16_t c : std::u16string(u"gGxX -+\r\n ")) EXPECT_FALSE(IsBaseAddressCharacter(c)) << int(c);
  struct Row {
    std::u16string text;
    std::optional<Address> address;
  };
  // Backticks only separate digit groups, and empty text means 0. A 0x prefix is refused, and a
  // value with the top bit set is refused as negative.
  const std::vector<Row> rows = {
      {u"1`0000`0000", Address{0x100000000}},
      {u"400000", Address{0x400000}},
      {u"0", Address{0}},
      {u"", Address{0}},
      {u"12g", std::nullopt},  // pasted: the field refuses what it would not take typed
      {u"0x10", std::nullopt},
      {u"8000000000000000", std::nullopt},  // negative: not an address
  };
  for (const Row& row : rows) EXPECT_EQ(ParseBaseAddress(row.text), row.address) << StringW(row.text).ToUtf8();
}

TEST(OpenRules, OkRewritesTheBoxBitsAndKeepsTheRest) {
  // The boxes are changed and the size set to 64 before ApplyControls. In the flags, 0x7F10 ends
  // as 0x1F10 plus 0x4000 from the byte-order box. 0x8000 goes with references unchecked, and of
  // the string bits only 0x200000 is left.
  auto record = Proposal(32, 0x7F10 | 0x8000 | 0xE00000 | 0x800000);
  OpenControls controls = ControlsFor(*record);
  controls.bigEndian = true;
  controls.refers = false;
  controls.wideOdd = false;
  controls.wideEven = true;
  controls.ascii = false;
  ChooseCodeSize(controls, 64);
  ApplyControls(*record, controls);
  EXPECT_EQ(record->CodeSize(), 64);
  EXPECT_EQ(record->Flags(), 0x1F10u | 0x4000u | 0x200000u);
}

// A parser of the tests: knows every file with a fixed proposal.
class ProposingParser final : public BFileParser {
 public:
  // Stores the proposal to hand out and sets the base class's title, id and parser flags.
  // kParserFlagSecond puts the parser into the second list.
  ProposingParser(const char16_t* title, std::uint16_t codeSize, std::uint32_t fileFlags, std::uint32_t id = 0,
                  std::uint32_t parserFlags = 0)
      : codeSize_(codeSize), fileFlags_(fileFlags) {
    title_ = title;
    id_ = id;
    flags_ = parserFlags;
  }
  // Claims every probed file and fills it with the same size, x86 processor, flags and base
  // 0x10000, so any file in the tests gets this parser's proposal.
  bool IKnowThisFile(ProbeRecord& probe) override {
    probe.SetCodeSize(codeSize_);
    probe.SetProcessor(kProcessorX86);
    probe.SetFlags(fileFlags_);
    probe.SetBaseAddress(0x10000);
    return true;
  }
  // The busy state is what makes the dialog label the parser "(busy)" and refuse OK.
  void SetBusy(bool busy) { busy_.store(busy); }
  void SetPath(const std::string& path) { path_ = StringW::FromUtf8(path); }

 private:
  std::uint16_t codeSize_;
  std::uint32_t fileFlags_;
};

class OpenDialog : public ::testing::Test {
 protected:
  // Parsers go in as ELF, PE, Symbols and then the internal one. ELF, PE and the internal parser
  // fill the main list. The second list is "(none)" plus Symbols. Add returns the added parser,
  // which is kept typed so tests can set busy state and path.
  void SetUp() override {
    char pattern[] = "/tmp/korvane-open-XXXXXX";
    folder_ = mkdtemp(pattern);
    file_ = folder_ + "/sample.bin";
    // The content is arbitrary: every ProposingParser accepts any file.
    std::ofstream(file_) << "MZ sample bytes";
    elf_ = static_cast<ProposingParser*>(parsers_.Add(std::make_unique<ProposingParser>(u"ELF", 64, 0x8800 | 0x1000, 7)));
    pe_ = static_cast<ProposingParser*>(parsers_.Add(std::make_unique<ProposingParser>(u"PE", 32, 0x8000, 8)));
    second_ = static_cast<ProposingParser*>(
        parsers_.Add(std::make_unique<ProposingParser>(u"Symbols", 0, 0, 9, kParserFlagSecond)));
    parsers_.AddInternalParser();
  }
  void TearDown() override {
    std::remove(file_.c_str());
    rmdir(folder_.c_str());
  }

  std::string folder_;
  std::string file_;
  FileParserList parsers_;
  ProposingParser* elf_ = nullptr;
  ProposingParser* pe_ = nullptr;
  ProposingParser* second_ = nullptr;
  OpenRecord open_;
};

TEST_F(OpenDialog, AnExistingFileListsEveryOfferAndOkHandsOverTheRecord) {
  open_.fileName = StringW::FromUtf8(file_);
  OpenDialogModel dialog(parsers_, open_);
  dialog.Begin();
  ASSERT_TRUE(dialog.FileExists());
  ASSERT_EQ(dialog.MainItems().size(), 3u);
  EXPECT_EQ(dialog.MainItems()[0].text, u"ELF");
  EXPECT_EQ(dialog.MainItems()[2].text, u"Binary(internal)");
  EXPECT_EQ(dialog.SelectedMain(), 0);
  // The 64-bit proposal with its flag: the 64 radio checked and enabled.
  EXPECT_EQ(dialog.Controls().codeSize, 64);
  EXPECT_TRUE(dialog.Controls().bits64Enabled);
  ASSERT_EQ(dialog.SecondItems().size(), 2u);
  EXPECT_EQ(dialog.SecondItems()[0].text, u"(none)");
  EXPECT_TRUE(dialog.SecondListEnabled());
  EXPECT_TRUE(dialog.OkEnabled());

  // The backtick form parses to 0x100000000, which OK writes into the record.
  dialog.SetBaseText(u"1`0000`0000");
  dialog.SelectSecond(1);
  ASSERT_TRUE(dialog.Accept());
  ASSERT_NE(open_.record, nullptr);
  EXPECT_EQ(open_.record->BaseAddress(), 0x100000000);
  EXPECT_EQ(open_.record->CodeSize(), 64);
  EXPECT_EQ(open_.mainParser, elf_);
  EXPECT_EQ(open_.secondParser, second_);
  EXPECT_EQ(open_.recentFiles.At(0), StringW::FromUtf8(file_));
  EXPECT_TRUE(dialog.MainItems().empty()) << "the lists are emptied on OK";
}

// Definitions with errors keep the dialog open with their report; mended,
// the same dialog confirms.
TEST_F(OpenDialog, StructureErrorsKeepTheDialogOpenWithTheirReport) {
  const std::string sture = folder_ + "/elf.sture";
  // The definitions file is elf.sture in the same folder as the parser's path elf.lua. Without
  // SetPath the broken definitions would not be tied to ELF.
  elf_->SetPath(folder_ + "/elf.lua");
  std::ofstream(sture) << "typedef struct {\n  DWORD a;\n  BOGUS b;\n} Broken;\n";
  open_.fileName = StringW::FromUtf8(file_);
  OpenDialogModel dialog(parsers_, open_);
  dialog.Begin();
  ASSERT_TRUE(dialog.OkEnabled());
  EXPECT_FALSE(dialog.Accept());
  EXPECT_FALSE(dialog.StructureErrors().empty());
  EXPECT_FALSE(dialog.OkEnabled());
  EXPECT_EQ(open_.record, nullptr);

  std::ofstream(sture) << "typedef struct {\n  DWORD a;\n} Fine;\n";
  // ELF is selected again before the second Accept. With the rewritten definitions that Accept
  // succeeds and the report is cleared.
  dialog.SelectMain(0);
  ASSERT_TRUE(dialog.Accept()) << dialog.StructureErrors().ToUtf8();
  EXPECT_TRUE(dialog.StructureErrors().empty());
  EXPECT_NE(open_.record, nullptr);
  std::remove(sture.c_str());
}

// Both dialogs share open_, and the first is gone before the second is built. So the PE choice
// reaches the second dialog only through the open record, together with PE's code size of 32.
TEST_F(OpenDialog, TheParserChosenLastIsPreselectedNextTime) {
  {
    OpenDialogModel dialog(parsers_, open_);
    dialog.SetFileName(StringW::FromUtf8(file_));
    dialog.SelectMain(dialog.FindMain(u"PE"));
    ASSERT_TRUE(dialog.Accept());
  }
  OpenDialogModel dialog(parsers_, open_);
  dialog.SetFileName(StringW::FromUtf8(file_));
  EXPECT_EQ(dialog.SelectedMain(), dialog.FindMain(u"PE"));
  EXPECT_EQ(dialog.Controls().codeSize, 32);
}

// The busy ELF parser is still listed, marked "(busy)". Being selected first, it blocks OK and
// Accept, and no record is handed over.
TEST_F(OpenDialog, BusyParsersAreShownButCannotBeConfirmed) {
  elf_->SetBusy(true);
  OpenDialogModel dialog(parsers_, open_);
  dialog.SetFileName(StringW::FromUtf8(file_));
  EXPECT_EQ(dialog.MainItems()[0].text, u"ELF (busy)");
  EXPECT_FALSE(dialog.ParserReady());
  EXPECT_FALSE(dialog.OkEnabled());
  EXPECT_FALSE(dialog.Accept());
  EXPECT_EQ(open_.record, nullptr);

  // A busy second parser clears the readiness of a free main parser.
  elf_->SetBusy(false);
  second_->SetBusy(true);
  // Setting the name again rebuilds the lists, so the changed busy states are read anew.
  dialog.SetFileName(StringW::FromUtf8(file_));
  EXPECT_TRUE(dialog.OkEnabled());
  EXPECT_EQ(dialog.SecondItems()[1].text, u"Symbols (busy)");
  dialog.SelectSecond(1);
  EXPECT_FALSE(dialog.OkEnabled());
  dialog.SelectSecond(0);
  EXPECT_TRUE(dialog.OkEnabled());
}

TEST_F(OpenDialog, AnInvalidBaseKeepsOkDisabledUntilItIsMended) {
  OpenDialogModel dialog(parsers_, open_);
  dialog.SetFileName(StringW::FromUtf8(file_));
  // A space is no base character, and sixteen F digits set the top bit, so both keep OK disabled.
  dialog.SetBaseText(u"40 00");
  EXPECT_FALSE(dialog.OkEnabled());
  dialog.SetBaseText(u"FFFFFFFFFFFFFFFF");
  EXPECT_FALSE(dialog.OkEnabled());
  dialog.SetBaseText(u"20`0000");
  EXPECT_TRUE(dialog.OkEnabled());
  // A valid base text is written into the dialog's record at once, before any OK.
  EXPECT_EQ(dialog.Record()->BaseAddress(), 0x200000);
}

TEST_F(OpenDialog, ANameThatIsNoRegularFileOffersNothingAndSaysWhy) {
  struct Row {
    std::string path;
    const char* problem;
  };
  // The expected texts are the problems the dialog reports. /dev/null exists but is not a regular
  // file, and an empty name counts as missing.
  const std::vector<Row> rows = {
      {folder_ + "/missing", "No such file or directory"},
      {folder_, "Is a directory"},
      {"/dev/null", "Not a regular file"},
      {"", "No such file or directory"},
  };
  for (const Row& row : rows) {
    OpenDialogModel dialog(parsers_, open_);
    dialog.SetFileName(StringW::FromUtf8(row.path));
    EXPECT_FALSE(dialog.FileExists()) << row.path;
    EXPECT_EQ(dialog.FileProblem(), row.problem) << row.path;
    EXPECT_TRUE(dialog.MainItems().empty()) << row.path;
    EXPECT_FALSE(dialog.OkEnabled()) << row.path;
    EXPECT_FALSE(dialog.Accept()) << row.path;
  }
}

// The internal parser proposes data yet enables all four sizes, so 64 can be chosen. No second
// parser was selected, so none reaches the record.
TEST_F(OpenDialog, TheInternalParserOffersSixtyFourBitCode) {
  OpenDialogModel dialog(parsers_, open_);
  dialog.SetFileName(StringW::FromUtf8(file_));
  dialog.SelectMain(dialog.FindMain(u"Binary(internal)"));
  EXPECT_EQ(dialog.Controls().codeSize, kCodeSizeData);
  for (std::uint16_t size : {std::uint16_t{16}, std::uint16_t{32}, std::uint16_t{64}, kCodeSizeData}) {
    EXPECT_TRUE(CodeSizeEnabled(dialog.Controls(), size)) << size;
  }
  dialog.ChooseCodeSize(64);
  ASSERT_TRUE(dialog.Accept());
  EXPECT_EQ(open_.record->CodeSize(), 64);
  EXPECT_EQ(open_.secondParser, nullptr);
}

}  // namespace
}  // namespace kv
