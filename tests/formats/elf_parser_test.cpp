// The shipped ELF parser through korvane-cli, over binaries that gcc builds at
// test time: executables (PIE and not, ELF64 and ELF32, lazy and immediate
// binding, IBT PLTs), a shared object, a stripped executable and relocatable
// objects. What the parser names is compared with nm and objdump.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "elf_test_support.h"

namespace kv::elf_test {
namespace {

struct Variant {
  const char* label;
  std::vector<std::string> flags;
  const char* codeSize;
  bool shared;
};

const std::vector<Variant>& Variants() {
  static const std::vector<Variant> variants = {
      {"elf64-pie", {}, "64", false},
      {"elf64-exec", {"-no-pie"}, "64", false},
      {"elf64-now", {"-Wl,-z,now"}, "64", false},
      {"elf64-ibt", {"-fcf-protection=full", "-Wl,-z,ibtplt"}, "64", false},
      {"elf64-shared", {"-shared", "-fPIC"}, "64", true},
      {"elf32-pie", {"-m32"}, "32", false},
      {"elf32-exec", {"-m32", "-no-pie"}, "32", false},
      {"elf32-shared", {"-m32", "-shared", "-fPIC"}, "32", true},
  };
  return variants;
}

class ElfParser : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new TempFolder;
    WriteText(*folder_ / "sample.c", kElfSample);
  }
  static void TearDownTestSuite() {
    delete folder_;
    folder_ = nullptr;
  }

  // Builds variant once; "" (and a skip reason in *why) when the toolchain
  // cannot build it here (gcc -m32 without multilib).
  static std::string Built(const Variant& variant, std::string* why) {
    const std::string out = *folder_ / variant.label;
    // The outcome of each build is cached by label, failures included, in a function-local static
    // that outlives every test of the suite, so a variant that gcc cannot build (such as -m32
    // without multilib) is tried only once per run.
    static std::map<std::string, bool> done;
    auto it = done.find(variant.label);
    if (it == done.end()) {
      std::vector<std::string> command{"gcc", "-O0", "-fno-inline", "-o", out, *folder_ / "sample.c"};
      command.insert(command.end(), variant.flags.begin(), variant.flags.end());
      it = done.emplace(variant.label, Build(command, why)).first;
    }
    // An empty string, not a path, is what callers test to tell that the variant could not be
    // built.
    return it->second ? out : "";
  }

  static TempFolder* folder_;
  // The Cli is built from *folder_, so SetUpTestSuite must run before any fixture is constructed,
  // which gtest does before the suite's first test.
  Cli cli{*folder_};
};

TempFolder* ElfParser::folder_ = nullptr;

// e_entry sits at offset 0x18 in both classes; only its width changes, 8 bytes when EI_CLASS (byte
// 4) is 2 and 4 otherwise, so an ELF32 entry of 0x08049000 is read from bytes 0x18..0x1B.
std::int64_t EntryOf(const std::string& file) {
  const std::vector<unsigned char> bytes = ReadFile(file);
  const bool is64 = bytes.size() > 4 && bytes[4] == 2;
  return static_cast<std::int64_t>(LittleEndian(bytes, 0x18, is64 ? 8 : 4));
}

// Ranges are half-open, [address, address + size): a segment at 0x1000 of size 0x20 holds 0x101F
// but not 0x1020. The first match wins, and null means no segment holds the address.
const Segment* SegmentOf(const std::vector<Segment>& segments, std::int64_t address) {
  for (const Segment& s : segments) {
    if (address >= s.address && address < s.address + s.size) return &s;
  }
  return nullptr;
}

TEST_F(ElfParser, ExecutablesAndSharedObjectsShowSectionsSymbolsPltEntriesAndTheEntryPoint) {
  int built = 0;
  for (const Variant& variant : Variants()) {
    SCOPED_TRACE(variant.label);
    std::string why;
    const std::string file = Built(variant, &why);
    // A variant that fails to build is tolerated only when it is 32-bit; a failing 64-bit build
    // fails the test.
    if (file.empty()) {
      // Only the 32-bit variants may be missing (no multilib).
      EXPECT_EQ(variant.codeSize, std::string("32")) << why;
      continue;
    }
    ++built;

    // Offered first, with the code size of the machine.
    const std::vector<std::string> probe = cli.Ready("probe", file);
    ASSERT_FALSE(probe.empty());
    // The first probe line is tab-separated: field 0 names the format, field 2 gives the code size
    // and field 3 is a hex flag word whose 0x800 bit must be set exactly for 64-bit code.
    const std::vector<std::string> offer = Split(probe[0], '\t');
    ASSERT_GE(offer.size(), 4u);
    EXPECT_EQ(offer[0], "ELF");
    EXPECT_EQ(offer[2], variant.codeSize);
    EXPECT_EQ((Hex(offer[3]).value_or(0) & 0x800) != 0, std::string(variant.codeSize) == "64")
        << "the 64-bit choice goes with 64-bit code: " << offer[3];

    // The parse is clean: no line of the parser and no error.
    const RunResult log = cli.Raw({"log", file, "--no-refs"});
    EXPECT_EQ(log.status, 0) << log.out << log.err;
    EXPECT_EQ(log.out.find("ELF: "), std::string::npos) << log.out;
    EXPECT_EQ(log.out.find("error: "), std::string::npos) << log.out;

    // Sections as segments: in order, apart, .text and .plt as code.
    const std::vector<Segment> segments = cli.Segments(file, {"--no-refs"});
    ExpectNoOverlap(segments);
    for (const char* name : {".text", ".plt"}) {
      const Segment* s = SegmentNamed(segments, name);
      ASSERT_NE(s, nullptr) << name;
      EXPECT_EQ(s->code, variant.codeSize) << name;
    }
    for (const char* name : {".data", ".rodata", ".dynsym"}) {
      const Segment* s = SegmentNamed(segments, name);
      ASSERT_NE(s, nullptr) << name;
      EXPECT_EQ(s->code, "data") << name;
    }
    // .bss carries no file bytes but must still take up address space, so fileSize is zero while
    // size is positive.
    const Segment* bss = SegmentNamed(segments, ".bss");
    ASSERT_NE(bss, nullptr);
    EXPECT_EQ(bss->fileSize, 0);
    EXPECT_GT(bss->size, 0);
    ASSERT_FALSE(segments.empty());
    EXPECT_EQ(segments.front().name, "headers");

    // Every symbol nm shows inside the segments is named there; functions
    // lie in code segments.
    const std::multimap<std::string, std::int64_t> names = cli.Names(file, {"--no-refs"});
    int functions = 0;
    // Only nm symbols that fall inside some segment are checked; the letters select text, data,
    // bss and read-only data symbols, local and global.
    for (const auto& [name, address] : NmSymbols(file, "TtDdBbRr")) {
      const Segment* s = SegmentOf(segments, address);
      if (s == nullptr) continue;
      EXPECT_TRUE(HasName(names, name, address)) << name << " at " << HexText(address);
    }
    // Function symbols, unlike the others, must each lie in a segment, and that segment must be
    // code of the variant's size.
    for (const auto& [name, address] : NmSymbols(file, "Tt")) {
      const Segment* s = SegmentOf(segments, address);
      ASSERT_NE(s, nullptr) << name;
      EXPECT_EQ(s->code, variant.codeSize) << name;
      ++functions;
    }
    EXPECT_GE(functions, 3);
    EXPECT_TRUE(names.count("sample_visible") == 1 && names.count("sample_helper") == 1);

    // PLT entries carry the names objdump gives them.
    const std::map<std::int64_t, std::string> plt = ObjdumpPltEntries(file);
    EXPECT_GE(plt.size(), 2u);
    for (const auto& [address, name] : plt) {
      // Entries whose objdump name holds '*' or '+' are skipped, so only entries with a plain
      // symbol name are checked.
      if (name.find_first_of("*+") != std::string::npos) continue;  // IRELATIVE slots have no symbol
      EXPECT_TRUE(HasName(names, name, address)) << name << " at " << HexText(address);
    }

    // The GOT slots objdump shows filled with a symbol are pointers named
    // name@got; a variable of four bytes is a double word.
    const std::map<std::int64_t, std::string> got = ObjdumpGotSlots(file);
    EXPECT_GE(got.size(), 3u);
    // The listing starts at the lowest GOT slot, since the map is ordered by address, so every
    // slot and the later .bss counter appear in it.
    const std::vector<ListingLine> data = cli.Listing(file, {"--no-refs", "--from", HexText(got.begin()->first)});
    const auto lineAt = [&](std::int64_t address) {
      return std::find_if(data.begin(), data.end(),
                          [&](const ListingLine& line) { return line.address == address && line.kind == "data"; });
    };
    // bytes holds two hex digits per byte, so an 8-byte pointer shows as 16 characters and a
    // 4-byte one as 8.
    const std::size_t pointerBytes = variant.codeSize == std::string("64") ? 8 : 4;
    for (const auto& [address, symbol] : got) {
      EXPECT_TRUE(HasName(names, symbol + "@got", address)) << symbol << " at " << HexText(address);
      const auto slot = lineAt(address);
      ASSERT_NE(slot, data.end()) << symbol;
      EXPECT_EQ(slot->bytes.size(), pointerBytes * 2) << symbol;
    }
    const auto counter = lineAt(NmSymbols(file, "B").at("sample_counter"));
    ASSERT_NE(counter, data.end());
    // sample_counter is a zero-filled four-byte variable, so it must show as one data line of
    // eight zero digits.
    EXPECT_EQ(counter->bytes, "00000000");

    // The calls of main go to name@plt; the entry point is code.
    const std::vector<ListingLine> listing = cli.Listing(file, {"--no-refs"});
    // A call counts only when the code line's text begins with "call" and names the target
    // anywhere after it.
    const auto calls = [&](const std::string& target) {
      return std::any_of(listing.begin(), listing.end(), [&](const ListingLine& line) {
        return line.kind == "code" && line.text.find("call") == 0 &&
               line.text.find(target) != std::string::npos;
      });
    };
    EXPECT_TRUE(calls("puts@plt"));
    EXPECT_TRUE(calls("sample_visible"));
    // Only executables are checked at e_entry; shared objects skip this block.
    if (!variant.shared) {
      const std::int64_t entry = EntryOf(file);
      const auto at = std::find_if(listing.begin(), listing.end(), [&](const ListingLine& line) {
        // A "name" line can share the entry's address, so it is passed over to reach the line that
        // shows what lies there.
        return line.address == entry && line.kind != "name";
      });
      ASSERT_NE(at, listing.end()) << HexText(entry);
      EXPECT_EQ(at->kind, "code");
      EXPECT_TRUE(HasName(names, "_start", entry));
    }
  }
  // At least five builds are required, which the five 64-bit variants alone satisfy when no -m32
  // build works.
  EXPECT_GE(built, 5);
}

// Run without --no-refs, the log must announce the reference scan and carry no line starting with
// "error: ".
TEST_F(ElfParser, TheReferenceScanRunsOverTheParsedFile) {
  std::string why;
  const std::string file = Built(Variants()[0], &why);
  ASSERT_FALSE(file.empty()) << why;
  const std::vector<std::string> log = cli.Ready("log", file);
  EXPECT_NE(std::find(log.begin(), log.end(), "Scan refers is starting..."), log.end());
  EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string& line) { return line.starts_with("error: "); }),
            0);
}

TEST_F(ElfParser, AStrippedExecutableKeepsItsDynamicSymbolsPltNamesAndEntryPoint) {
  std::string why;
  const std::string file = Built(Variants()[0], &why);
  ASSERT_FALSE(file.empty()) << why;
  const std::string stripped = *folder_ / "stripped";
  // strip --strip-all drops the symbol table, so sample_helper must vanish, while the PLT names,
  // _start at the entry and the absence of main at its address are checked against names the
  // stripped file still yields.
  ASSERT_TRUE(Build({"strip", "--strip-all", "-o", stripped, file}, &why)) << why;
  const std::multimap<std::string, std::int64_t> names = cli.Names(stripped, {"--no-refs"});
  EXPECT_EQ(names.count("sample_helper"), 0u);
  for (const auto& [address, name] : ObjdumpPltEntries(file)) {
    EXPECT_TRUE(HasName(names, name, address)) << name;
  }
  EXPECT_TRUE(HasName(names, "_start", EntryOf(stripped)));
  EXPECT_FALSE(HasName(names, "main", NmSymbols(file, "T").at("main")));
}

// The PT_LOAD entries of a file's program header table: (vaddr, offset,
// filesz, memsz, executable).
struct Load {
  std::int64_t vaddr, offset, filesz, memsz;
  bool executable;
};

// p_type 1 is PT_LOAD; every other header is skipped. ELF64 puts p_flags at byte 4 right after
// p_type, while ELF32 puts it at byte 24, after p_memsz. Bit 1 of p_flags is PF_X. For example,
// ELF64 header 2 with phoff 64 and phentsize 56 is read at byte 176.
std::vector<Load> LoadsOf(const std::vector<unsigned char>& bytes) {
  const bool is64 = bytes[4] == 2;
  const std::uint64_t phoff = LittleEndian(bytes, is64 ? 0x20 : 0x1C, is64 ? 8 : 4);
  const std::uint64_t phentsize = LittleEndian(bytes, is64 ? 0x36 : 0x2A, 2);
  const std::uint64_t phnum = LittleEndian(bytes, is64 ? 0x38 : 0x2C, 2);
  std::vector<Load> loads;
  for (std::uint64_t i = 0; i < phnum; ++i) {
    const std::size_t p = phoff + i * phentsize;
    if (LittleEndian(bytes, p, 4) != 1) continue;
    const auto field = [&](int at64, int at32) {
      return static_cast<std::int64_t>(LittleEndian(bytes, p + (is64 ? at64 : at32), is64 ? 8 : 4));
    };
    const std::uint64_t flags = LittleEndian(bytes, p + (is64 ? 4 : 24), 4);
    // The brace order matches the struct: vaddr, offset, filesz, memsz, then the executable bit.
    loads.push_back({field(16, 8), field(8, 4), field(32, 16), field(40, 20), (flags & 1) != 0});
  }
  return loads;
}

TEST_F(ElfParser, WithoutSectionHeadersTheLoadedProgramHeadersAreTheSegments) {
  // Variants 0 and 6 are elf64-pie and elf32-exec, one position-independent and one fixed-address
  // file.
  for (const Variant& variant : {Variants()[0], Variants()[6]}) {
    SCOPED_TRACE(variant.label);
    std::string why;
    const std::string file = Built(variant, &why);
    if (file.empty()) continue;  // no multilib for -m32
    std::vector<unsigned char> bytes = ReadFile(file);
    const bool is64 = bytes[4] == 2;
    // No section header table: e_shoff, e_shnum and e_shstrndx cleared.
    for (std::size_t i = 0; i < (is64 ? 8u : 4u); ++i) bytes[(is64 ? 0x28 : 0x20) + i] = 0;
    // These four bytes are e_shnum and e_shstrndx, two bytes each; e_shentsize is left as it was.
    for (std::size_t i = 0; i < 4; ++i) bytes[(is64 ? 0x3C : 0x30) + i] = 0;
    const std::string bare = file + "-no-sections";
    WriteFile(bare, bytes);

    const std::vector<Load> loads = LoadsOf(bytes);
    ASSERT_GE(loads.size(), 2u);
    constexpr std::int64_t base = 0;  // the proposal: 0 for a PIE, a fixed file at its own addresses
    const std::vector<Segment> segments = cli.Segments(bare, {"--no-refs"});
    ExpectNoOverlap(segments);
    // With no section table there must be exactly one segment per PT_LOAD, matched below by
    // address.
    ASSERT_EQ(segments.size(), loads.size());
    for (std::size_t i = 0; i < loads.size(); ++i) {
      const auto match = std::find_if(segments.begin(), segments.end(),
                                       [&](const Segment& s) { return s.address == base + loads[i].vaddr; });
      ASSERT_NE(match, segments.end()) << HexText(loads[i].vaddr);
      EXPECT_EQ(match->offset, loads[i].offset);
      EXPECT_EQ(match->fileSize, loads[i].filesz);
      // The segment spans the larger of file and memory size, so a PT_LOAD with filesz 0x200 and
      // memsz 0x1000 gives size 0x1000 and fileSize 0x200.
      EXPECT_EQ(match->size, std::max(loads[i].filesz, loads[i].memsz));
      EXPECT_EQ(match->code, loads[i].executable ? variant.codeSize : std::string("data"));
      EXPECT_TRUE(match->name.starts_with("LOAD")) << match->name;
    }
    const std::vector<std::string> log = cli.Ready("log", bare, {"--no-refs"});
    EXPECT_NE(std::find(log.begin(), log.end(), "ELF: no section gives a segment: the program headers are used"),
              log.end());
    const std::int64_t entry = EntryOf(bare);
    EXPECT_TRUE(HasName(cli.Names(bare, {"--no-refs"}), "_start", entry));
    const std::vector<ListingLine> listing = cli.Listing(bare, {"--no-refs", "--from", HexText(entry)});
    const auto code = std::find_if(listing.begin(), listing.end(), [&](const ListingLine& line) {
      return line.address == entry && line.kind != "name";
    });
    ASSERT_NE(code, listing.end());
    EXPECT_EQ(code->kind, "code");
    // The ELF header is laid at the start of the segment that maps file offset 0.
    const auto first = std::find_if(loads.begin(), loads.end(), [](const Load& l) { return l.offset == 0; });
    ASSERT_NE(first, loads.end());
    const std::vector<ListingLine> header =
        cli.Listing(bare, {"--no-refs", "--from", HexText(base + first->vaddr), "--to", HexText(base + first->vaddr + 1)});
    const auto ident = std::find_if(header.begin(), header.end(), [](const ListingLine& l) { return l.kind == "data"; });
    ASSERT_NE(ident, header.end());
    // rfind with start position 0 can only match at 0, so this is a prefix test.
    EXPECT_EQ(ident->comment.rfind("; e_ident", 0), 0u) << ident->comment;
  }
}

// Symbols of a relocatable file as nm -f sysv prints them: name -> (section,
// value within the section).
std::map<std::string, std::pair<std::string, std::int64_t>> SysvSymbols(const std::string& file) {
  std::map<std::string, std::pair<std::string, std::int64_t>> symbols;
  // Each sysv row splits on '|' into name, value, class, type, size, line and section; rows with
  // fewer than seven fields, such as the header lines, are skipped.
  for (const std::string& line : Lines(Run({"nm", "-f", "sysv", "--defined-only", file}).out)) {
    const std::vector<std::string> f = Split(line, '|');
    if (f.size() < 7) continue;
    // A field of only spaces ends up empty: the first erase clears it and the second erases from
    // position 0.
    auto trim = [](std::string text) {
      text.erase(0, text.find_first_not_of(' '));
      text.erase(text.find_last_not_of(' ') + 1);
      return text;
    };
    const std::string type = trim(f[3]);
    if (type != "FUNC" && type != "OBJECT") continue;
    // A value that does not parse as hex drops the symbol; a repeated name keeps the last row.
    if (const auto value = Hex(trim(f[1]))) symbols[trim(f[0])] = {trim(f[6]), *value};
  }
  return symbols;
}

TEST_F(ElfParser, RelocatableFilesAreLaidOutFromAnEditableBase) {
  struct Row {
    const char* label;
    std::vector<std::string> flags;
    const char* codeSize;
  };
  const std::vector<Row> rows = {{"rel64.o", {}, "64"}, {"rel32.o", {"-m32"}, "32"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    const std::string file = *folder_ / row.label;
    std::vector<std::string> command{"gcc", "-c", "-O0", "-o", file, *folder_ / "sample.c"};
    command.insert(command.end(), row.flags.begin(), row.flags.end());
    std::string why;
    if (!Build(command, &why)) {
      EXPECT_EQ(row.codeSize, std::string("32")) << why;
      continue;
    }
    const std::vector<std::string> probe = cli.Ready("probe", file);
    ASSERT_FALSE(probe.empty());
    const std::vector<std::string> offer = Split(probe[0], '\t');
    ASSERT_GE(offer.size(), 4u);
    EXPECT_EQ(offer[0], "ELF");
    // A relocatable file is offered at base 0x10000 (field 1), and bit 0x1000 of the flag word
    // marks that base as editable.
    EXPECT_EQ(Hex(offer[1]), 0x10000);
    EXPECT_NE(Hex(offer[3]).value_or(0) & 0x1000, 0) << "the base is editable";

    // The same checks run at a low and a high base, so placements cannot pass by matching one
    // fixed layout.
    for (const std::int64_t base : {std::int64_t{0x10000}, std::int64_t{0x7F000000}}) {
      SCOPED_TRACE(HexText(base));
      const std::vector<std::string> options{"--no-refs", "--base", HexText(base)};
      const std::vector<Segment> segments = cli.Segments(file, options);
      ExpectNoOverlap(segments);
      ASSERT_FALSE(segments.empty());
      EXPECT_EQ(segments.front().name, "headers");
      // The layout starts at the chosen base with the headers segment.
      EXPECT_EQ(segments.front().address, base);
      const Segment* text = SegmentNamed(segments, ".text");
      ASSERT_NE(text, nullptr);
      EXPECT_EQ(text->code, row.codeSize);
      const std::multimap<std::string, std::int64_t> names = cli.Names(file, options);
      int checked = 0;
      for (const auto& [name, place] : SysvSymbols(file)) {
        const Segment* section = SegmentNamed(segments, place.first);
        if (section == nullptr) continue;
        // A relocatable symbol's value is an offset inside its section, so its expected address is
        // that section's segment address plus the value; sections with no segment are skipped.
        EXPECT_TRUE(HasName(names, name, section->address + place.second)) << name;
        ++checked;
      }
      EXPECT_GE(checked, 4);  // sample_helper, sample_visible, main, sample_table, ...
    }
  }
}

// The exported sample_visible must sit at base plus its nm value, both for base 0 and for a high
// base.
TEST_F(ElfParser, ASharedObjectMovesWithTheBase) {
  std::string why;
  const std::string file = Built(Variants()[4], &why);
  ASSERT_FALSE(file.empty()) << why;
  const std::map<std::string, std::int64_t> exported = NmSymbols(file, "T", true);
  ASSERT_TRUE(exported.count("sample_visible"));
  for (const std::int64_t base : {std::int64_t{0}, std::int64_t{0x7F1234560000}}) {
    SCOPED_TRACE(HexText(base));
    const std::multimap<std::string, std::int64_t> names =
        cli.Names(file, {"--no-refs", "--base", HexText(base)});
    EXPECT_TRUE(HasName(names, "sample_visible", base + exported.at("sample_visible")));
  }
}

}  // namespace
}  // namespace kv::elf_test
