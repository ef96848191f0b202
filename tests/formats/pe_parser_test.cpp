// The PE parser script end to end: PE32 and PE32+ executables and DLLs are
// built from pe_sample.c with the mingw-w64 cross compilers when the suite
// starts, opened with korvane-cli, and what the parser made of them
// (segments, names, listing lines) is compared with what the toolchain's
// objdump and nm say about the same files.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "pe_test_support.h"

namespace kv::pe_test {
namespace {

// Each test runs once per sample image. SetUp skips the whole test when the shared PeImages build
// failed. facts_ then points into that singleton's map, which lives until process exit, so the
// pointer stays valid for the test.
class PeSampleTest : public ::testing::TestWithParam<Sample> {
 protected:
  void SetUp() override {
    if (!PeImages::Get().Problem().empty()) GTEST_SKIP() << "the sample images cannot be built: " << PeImages::Get().Problem();
    path_ = PeImages::Get().Path(GetParam());
    facts_ = &PeImages::Get().Facts(GetParam());
    // Both checks guard against an objdump parse that found nothing, since the loops over sections
    // and imports below would then pass without checking anything.
    ASSERT_FALSE(facts_->sections.empty()) << "objdump printed no sections of " << path_;
    ASSERT_FALSE(facts_->imports.empty()) << "objdump printed no imports of " << path_;
  }

  // Gives the code width as the probe and segments tables print it: "64" when objdump's Magic line
  // said PE32+, else "32".
  std::string CodeSize() const { return facts_->is64 ? "64" : "32"; }
  // Looks a name up as ParseFacts stored it, without the PE32 leading underscore or an @n suffix.
  // A missing name records a nonfatal failure and returns -1, so the test goes on with an address
  // that no listed line has.
  std::int64_t Symbol(const std::string& name) const {
    auto it = facts_->symbols.find(name);
    EXPECT_NE(it, facts_->symbols.end()) << "nm does not list " << name;
    return it == facts_->symbols.end() ? -1 : it->second;
  }
  // Appends the address range after any extra options, as hex text without a prefix, and parses
  // whatever listing comes back even when the run failed.
  std::vector<ListingLine> Listing(std::int64_t from, std::int64_t to, std::vector<std::string> more = {}) const {
    more.insert(more.end(), {"--from", HexText(from), "--to", HexText(to)});
    const RunResult run = Cli("listing", path_, more);
    EXPECT_EQ(run.status, 0) << run.err;
    return ParseListing(run.out);
  }

  std::string path_;
  const ImageFacts* facts_ = nullptr;
};

// The first instruction line at address, or null.
const ListingLine* CodeAt(const std::vector<ListingLine>& lines, std::int64_t address) {
  // Takes the first line at the address whose kind is code, skipping name, comment or data lines
  // at the same address.
  for (const ListingLine& line : lines) {
    if (line.address == address && line.kind == "code") return &line;
  }
  return nullptr;
}

TEST_P(PeSampleTest, ProbeOffersImageBaseCodeSizeScansAndEditableBase) {
  // The first line of the probe output is the first parser's offer, tab-separated: parser name,
  // image base, code size and flags in hex.
  const RunResult run = RunProgram({KORVANE_CLI_PATH, "probe", path_, "--parsers", ParserDir()}, ConfigHome());
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> lines = Lines(run.out);
  ASSERT_FALSE(lines.empty());
  const std::vector<std::string> offer = Split(lines[0], '\t');
  ASSERT_EQ(offer.size(), 4u) << lines[0];
  EXPECT_EQ(offer[0], "PE") << "the PE parser is the first to know the file";
  EXPECT_EQ(Hex(offer[1]), facts_->imageBase);
  EXPECT_EQ(offer[2], CodeSize());
  const std::int64_t flags = Hex(offer[3]).value_or(0);
  for (std::int64_t bit : {0x8000, 0x400000, 0x200000, 0x1000}) {  // refs, 8-bit, UTF-16, editable base
    EXPECT_NE(flags & bit, 0) << "flag " << HexText(bit) << " missing in " << offer[3];
  }
  // Bit 0x800 must be set for the 64-bit images and clear for the 32-bit ones.
  EXPECT_EQ((flags & 0x800) != 0, CodeSize() == "64") << "the 64-bit choice goes with 64-bit code: " << offer[3];
}

// The segment table must start with a HEADER segment at the image base holding file offset 0,
// followed by one segment per objdump section, in objdump's order and at objdump's address.
TEST_P(PeSampleTest, HeadersAndEverySectionBecomeSegmentsAtImageBasePlusRva) {
  const RunResult run = Cli("segments", path_);
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<CliSegment> segments = ParseSegments(run.out);
  ASSERT_FALSE(segments.empty());
  EXPECT_EQ(segments[0].address, facts_->imageBase);
  EXPECT_EQ(segments[0].name, "HEADER");
  EXPECT_EQ(segments[0].codeSize, "data");
  EXPECT_EQ(segments[0].offset, 0);
  // This is asserted before the loop so that segments[i + 1] stays in range.
  ASSERT_EQ(segments.size(), facts_->sections.size() + 1);
  for (std::size_t i = 0; i < facts_->sections.size(); ++i) {
    const Section& section = facts_->sections[i];
    const CliSegment& segment = segments[i + 1];
    SCOPED_TRACE(section.name);
    EXPECT_EQ(segment.name, section.name);
    EXPECT_EQ(segment.address, section.address);
    EXPECT_EQ(segment.codeSize, section.code ? CodeSize() : "data");
    // A section flagged CONTENTS maps its file bytes at objdump's file offset. One without them,
    // such as uninitialised data, has only a virtual size.
    if (section.contents) {
      EXPECT_EQ(segment.offset, section.fileOffset);
      EXPECT_GT(segment.fileSize, 0);
    } else {
      EXPECT_EQ(segment.fileSize, 0) << "a section without raw data is all virtual";
      EXPECT_GT(segment.size, 0);
    }
  }
}

TEST_P(PeSampleTest, EntryPointExportsAndTlsCallbackAreNamedAndCode) {
  const RunResult run = Cli("names", path_);
  ASSERT_EQ(run.status, 0) << run.err;
  const auto names = ParseNames(run.out);
  const bool dll = GetParam().dll;
  // facts_->entry stays 0 when objdump showed no entry RVA, and the name and code checks below
  // would then look at address 0.
  ASSERT_NE(facts_->entry, 0);
  EXPECT_TRUE(HasName(names, facts_->entry, dll ? "DllEntryPoint" : "start"));
  for (const char* name : {"korvane_sample_add", "korvane_sample_ticks", "korvane_sample_data"}) {
    EXPECT_TRUE(HasName(names, Symbol(name), name)) << name;
  }
  const std::int64_t callback = Symbol("sample_tls_callback");
  // The parser's callback name only has to begin with TlsCallback_, because rfind(prefix, 0) == 0
  // is a prefix test.
  auto [first, last] = names.equal_range(callback);
  EXPECT_TRUE(std::any_of(first, last, [](const auto& entry) { return entry.second.rfind("TlsCallback_", 0) == 0; }))
      << "no TlsCallback_ name at " << HexText(callback);

  // A one-byte range [address, address + 1) is enough to get the instruction line that starts at
  // address.
  for (std::int64_t address : {facts_->entry, Symbol("korvane_sample_add"), Symbol("korvane_sample_ticks"), callback}) {
    EXPECT_NE(CodeAt(Listing(address, address + 1), address), nullptr) << "no instruction at " << HexText(address);
  }
  const std::int64_t data = Symbol("korvane_sample_data");
  EXPECT_EQ(CodeAt(Listing(data, data + 4), data), nullptr) << "an exported variable is not made code";
}

TEST_P(PeSampleTest, EveryImportSlotIsNamedModuleDotFunctionOrOrdinalAndLaidAsOnePointer) {
  const RunResult run = Cli("names", path_);
  ASSERT_EQ(run.status, 0) << run.err;
  const auto names = ParseNames(run.out);
  // Starting low at INT64_MAX lets the first slot set both bounds.
  std::int64_t low = INT64_MAX, high = 0;
  for (const ImportSlot& slot : facts_->imports) {
    std::string module = slot.module;
    // objdump prints the module with its extension, while the parser names omit it: KERNEL32.dll
    // plus GetTickCount must appear as KERNEL32.GetTickCount. An ordinal import's member is "#7"
    // as ParseFacts builds it. The size check keeps a bare ".dll" from becoming empty.
    if (module.size() > 4 && (module.ends_with(".dll") || module.ends_with(".DLL"))) module.resize(module.size() - 4);
    EXPECT_TRUE(HasName(names, slot.address, module + "." + slot.member))
        << module << "." << slot.member << " at " << HexText(slot.address);
    low = std::min(low, slot.address);
    high = std::max(high, slot.address);
  }
  if (!GetParam().dll) {
    EXPECT_TRUE(std::any_of(facts_->imports.begin(), facts_->imports.end(),
                            [](const ImportSlot& slot) { return slot.member == "#7"; }))
        << "the executable imports korvane_ord.dll's ordinal 7";
  }
  const std::int64_t slotSize = facts_->is64 ? 8 : 4;
  // The range ends at high + slotSize so that the last slot's whole element is inside it.
  const std::vector<ListingLine> lines = Listing(low, high + slotSize);
  std::set<std::int64_t> pointers;
  for (const ListingLine& line : lines) {
    // A slot counts as laid when a data line at its address has a bytes column of two characters
    // per byte (8 for a 4-byte slot, 16 for an 8-byte one) and text starting with dd or dq.
    if (line.kind == "data" && line.bytes.size() == static_cast<std::size_t>(slotSize * 2) &&
        line.text.rfind(facts_->is64 ? "dq" : "dd", 0) == 0) {
      pointers.insert(line.address);
    }
  }
  for (const ImportSlot& slot : facts_->imports) {
    EXPECT_EQ(pointers.count(slot.address), 1u) << "slot " << HexText(slot.address) << " is not one " << slotSize
                                                << "-byte element";
  }
}

TEST_P(PeSampleTest, CallAndJumpThroughImportSlotsShowTheImportsName) {
  // korvane_sample_ticks calls GetTickCount through its slot (the headers
  // declare it an import); strlen is a jump thunk of the import library.
  const std::int64_t ticks = Symbol("korvane_sample_ticks");
  bool call = false;
  for (const ListingLine& line : Listing(ticks, ticks + 0x20)) {
    // Both find(...) == 0 tests are prefix tests. The call must be found within the first 0x20
    // bytes of the function.
    if (line.kind == "code" && line.text.find("call") == 0 && line.text.find("[KERNEL32.GetTickCount]") != std::string::npos) {
      call = true;
    }
  }
  EXPECT_TRUE(call) << "no call [KERNEL32.GetTickCount] in korvane_sample_ticks";
  const std::int64_t thunk = Symbol("strlen");
  // nm's strlen is the import library's thunk, which has to disassemble as a jmp through the slot
  // named msvcrt.strlen.
  const std::vector<ListingLine> thunkLines = Listing(thunk, thunk + 1);
  const ListingLine* jump = CodeAt(thunkLines, thunk);
  ASSERT_NE(jump, nullptr);
  EXPECT_EQ(jump->text.find("jmp"), 0u) << jump->text;
  EXPECT_NE(jump->text.find("[msvcrt.strlen]"), std::string::npos) << jump->text;
}

// The executables only: they import through a delay-load descriptor.
class PeExeTest : public PeSampleTest {};

TEST_P(PeExeTest, DelayLoadImportSlotIsNamedAndShownInTheCall) {
  // The PE32 slot's name keeps one more underscore after ParseFacts strips the leading one, so
  // this first tail does not match it and the second tail below is tried.
  std::int64_t slot = SymbolEndingWith(*facts_, "imp_korvane_delayed");  // __imp_ of PE32+
  if (slot == -1) slot = SymbolEndingWith(*facts_, "imp__korvane_delayed");  // __imp__ of PE32

  ASSERT_NE(slot, -1) << "nm lists no import slot of korvane_delayed";
  const RunResult run = Cli("names", path_);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(HasName(ParseNames(run.out), slot, "korvane_delay.korvane_delayed")) << HexText(slot);
  const std::int64_t main = Symbol("main");
  bool call = false;
  for (const ListingLine& line : Listing(main, main + 0x80)) {
    // call stays true once any code line in the first 0x80 bytes of main names the delay-load
    // slot.
    call = call || (line.kind == "code" && line.text.find("[korvane_delay.korvane_delayed]") != std::string::npos);
  }
  EXPECT_TRUE(call) << "main does not show the delay-load slot's name";
}

TEST_P(PeSampleTest, HeaderStructuresAreLaidWithTheirFieldNames) {
  const std::vector<unsigned char> bytes = ReadFile(path_);
  const HeaderOffsets h = ReadHeaderOffsets(bytes);
  const std::int64_t base = facts_->imageBase;
  // The section table's end, which is a file offset, is used as an RVA here because the HEADER
  // segment maps file offset 0 at the image base.
  const std::vector<ListingLine> lines = Listing(base, base + h.sectionTable + h.sectionCount * 40);
  // Joins the text of every line of one kind at one address with "|", so that a single find covers
  // several lines there.
  auto textAt = [&lines](std::int64_t address, const std::string& kind) {
    std::string all;
    for (const ListingLine& line : lines) {
      if (line.address == address && line.kind == kind) all += line.text + "|";
    }
    return all;
  };
  EXPECT_NE(textAt(base, "data").find("e_magic: MZ"), std::string::npos);
  EXPECT_NE(textAt(base + 0x3C, "data").find("e_lfanew"), std::string::npos);
  EXPECT_NE(textAt(base + h.lfanew, "data").find("Signature: PE"), std::string::npos);
  EXPECT_NE(textAt(base + h.fileHeader, "data").find("Machine"), std::string::npos);
  // optional + 16 is the AddressOfEntryPoint field, and directories + 8 is the second data
  // directory entry, the import table.
  EXPECT_NE(textAt(base + h.optional + 16, "data").find("AddressOfEntryPoint"), std::string::npos);
  EXPECT_NE(textAt(base + h.directories + 8, "data").find("ImportTable"), std::string::npos);
  for (std::uint16_t i = 0; i < h.sectionCount; ++i) {
    const std::int64_t header = base + h.sectionTable + i * 40;
    // This relies on objdump listing sections in section-table order, so that sections[i]
    // describes header i.
    EXPECT_NE(textAt(header, "comment").find("Section " + facts_->sections[i].name), std::string::npos) << i;
    EXPECT_NE(textAt(header + 12, "data").find("VirtualAddress"), std::string::npos) << i;
  }
}

// The PE32 executable only: the address form of delay-load descriptors
// exists only in PE32 images.
class PeExe32Test : public PeSampleTest {};

TEST_P(PeExe32Test, DelayLoadDescriptorOfAddressesInsteadOfRvasNamesTheSameSlot) {
  // The older form of the descriptor (attribute bit 0 clear) holds virtual
  // addresses, and so do the hint/name entries of its name table.
  std::vector<unsigned char> bytes = ReadFile(path_);
  const HeaderOffsets h = ReadHeaderOffsets(bytes);
  // Entry 13 of the data directory is the delay-import entry that EnterDelayDirectory wrote.
  // value() throws when the RVA lies in no section's raw data.
  const std::size_t descriptor = OffsetOfRva(bytes, h, Get32(bytes, h.directories + 13 * 8)).value();
  const std::uint32_t base = static_cast<std::uint32_t>(facts_->imageBase);
  // Bit 0 of the attributes must be set, marking the RVA form, before the fields are turned into
  // addresses.
  ASSERT_EQ(Get32(bytes, descriptor) & 1, 1u);
  Put32(bytes, descriptor, 0);
  // Fields 1 to 6 are the name, module handle, address table, name table, bound table and unload
  // table. Each nonzero RVA gains the image base, so with base 0x400000 an RVA of 0x5000 becomes
  // 0x405000, while zero (absent) fields stay zero.
  for (int field = 1; field <= 6; ++field) {
    const std::size_t at = descriptor + static_cast<std::size_t>(field) * 4;
    if (Get32(bytes, at) != 0) Put32(bytes, at, Get32(bytes, at) + base);
  }
  // Field 4, the name table, now holds an address, so the base is subtracted again to find its
  // file offset.
  std::size_t entry = OffsetOfRva(bytes, h, Get32(bytes, descriptor + 16) - base).value();
  for (; Get32(bytes, entry) != 0; entry += 4) {
    // The zero entry ends the table. Entries with the top bit set are ordinals rather than
    // hint/name addresses and are left unchanged.
    if ((Get32(bytes, entry) & 0x80000000u) == 0) Put32(bytes, entry, Get32(bytes, entry) + base);
  }
  // The damaged copy goes to the process's temporary folder, so the cached image stays as built.
  const std::string copy = PeImages::Get().Dir() + "/delay-addresses.exe";
  WriteFile(copy, bytes);
  // The slot's address is unchanged, because only the descriptor and the name table were
  // rewritten.
  const std::int64_t slot = SymbolEndingWith(*facts_, "imp__korvane_delayed");
  const RunResult run = Cli("names", copy);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(HasName(ParseNames(run.out), slot, "korvane_delay.korvane_delayed")) << HexText(slot);
}

// PE32+ images only: their exception directory lists every function.
class PeSample64Test : public PeSampleTest {};

TEST_P(PeSample64Test, ExceptionDirectoryFunctionStartsAreInstructionStarts) {
  ASSERT_FALSE(facts_->functionStarts.empty());
  // The sample puts a stray call opcode before one function, so a plain
  // decode from the section start would run over that function's start.
  const std::int64_t stray = Symbol("korvane_sample_after_stray");
  // The function after the stray opcode must itself appear in the function table, or the check
  // below would not cover it.
  EXPECT_NE(std::find(facts_->functionStarts.begin(), facts_->functionStarts.end(), stray), facts_->functionStarts.end());
  const std::int64_t low = *std::min_element(facts_->functionStarts.begin(), facts_->functionStarts.end());
  const std::int64_t high = *std::max_element(facts_->functionStarts.begin(), facts_->functionStarts.end());
  std::set<std::int64_t> starts;
  // Listing from the lowest start to one past the highest covers every listed start in a single
  // run.
  for (const ListingLine& line : Listing(low, high + 1)) {
    if (line.kind == "code") starts.insert(line.address);
  }
  for (std::int64_t start : facts_->functionStarts) {
    EXPECT_EQ(starts.count(start), 1u) << "function " << HexText(start) << " does not start an instruction";
  }
}

TEST_P(PeSampleTest, ChosenBaseMovesSegmentsNamesAndTlsCallbacks) {
  const std::int64_t base = 0x10000000;
  // For an image whose base is 0x400000, shift is 0xFC00000. Every address from objdump or nm is
  // moved by shift before it is compared.
  const std::int64_t shift = base - facts_->imageBase;
  const RunResult segments = Cli("segments", path_, {"--base", HexText(base)});
  ASSERT_EQ(segments.status, 0) << segments.err;
  const std::vector<CliSegment> list = ParseSegments(segments.out);
  ASSERT_EQ(list.size(), facts_->sections.size() + 1);
  EXPECT_EQ(list[0].address, base);
  for (std::size_t i = 0; i < facts_->sections.size(); ++i) EXPECT_EQ(list[i + 1].address, facts_->sections[i].address + shift);

  const RunResult run = Cli("names", path_, {"--base", HexText(base)});
  ASSERT_EQ(run.status, 0) << run.err;
  const auto names = ParseNames(run.out);
  EXPECT_TRUE(HasName(names, facts_->entry + shift, GetParam().dll ? "DllEntryPoint" : "start"));
  EXPECT_TRUE(HasName(names, Symbol("korvane_sample_add") + shift, "korvane_sample_add"));
  const ImportSlot& slot = facts_->imports.front();
  // Exactly one name must sit at the moved slot, whatever that name is.
  EXPECT_EQ(names.count(slot.address + shift), 1u) << "import slot not moved";
  // The TLS directory holds addresses of the image at its own base.
  auto [first, last] = names.equal_range(Symbol("sample_tls_callback") + shift);
  EXPECT_TRUE(std::any_of(first, last, [](const auto& entry) { return entry.second.rfind("TlsCallback_", 0) == 0; }));
}

// Labels the instances by sample, for example Exe32, in test names.
std::string SampleName(const ::testing::TestParamInfo<Sample>& info) { return info.param.label; }

// Indexes into kSamples: 0 is Exe32, 1 Dll32, 2 Exe64, 3 Dll64. Each derived fixture is given only
// the samples its comment names.
INSTANTIATE_TEST_SUITE_P(MingwSamples, PeSampleTest, ::testing::ValuesIn(kSamples), SampleName);
INSTANTIATE_TEST_SUITE_P(MingwSamples, PeExe32Test, ::testing::Values(kSamples[0]), SampleName);
INSTANTIATE_TEST_SUITE_P(MingwSamples, PeExeTest, ::testing::Values(kSamples[0], kSamples[2]), SampleName);
INSTANTIATE_TEST_SUITE_P(MingwSamples, PeSample64Test, ::testing::Values(kSamples[2], kSamples[3]), SampleName);

}  // namespace
}  // namespace kv::pe_test
