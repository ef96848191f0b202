// Hostile ELF files through korvane-cli: copies of gcc-built binaries patched
// to claim huge virtual sizes, to carry control bytes in their section and
// symbol names, or opened under a name that is not UTF-8.
//
// A section whose virtual part holds no file bytes costs one listing line
// (plus one per name inside it), so the listing of a copy with a 1 TiB .bss
// has no more lines than the listing of the original, and both finds walk
// over it; a section that claims more than its PT_LOAD or the 32-bit address
// space allows is cut there with a line of the parser. Every output of every
// command is free of the control bytes the file holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "elf_test_support.h"

namespace kv::elf_test {
namespace {

// The section and program headers of an ELF file, for patching.
struct ElfTables {
  bool is64 = false;
  std::size_t shoff = 0, shentsize = 0, phoff = 0, phentsize = 0;
  int shnum = 0, phnum = 0, shstrndx = 0;
};

ElfTables TablesOf(const std::vector<unsigned char>& b) {
  ElfTables t;
  t.is64 = b.size() > 4 && b[4] == 2;
  t.phoff = LittleEndian(b, t.is64 ? 0x20 : 0x1C, t.is64 ? 8 : 4);
  t.shoff = LittleEndian(b, t.is64 ? 0x28 : 0x20, t.is64 ? 8 : 4);
  t.phentsize = LittleEndian(b, t.is64 ? 0x36 : 0x2A, 2);
  t.phnum = static_cast<int>(LittleEndian(b, t.is64 ? 0x38 : 0x2C, 2));
  t.shentsize = LittleEndian(b, t.is64 ? 0x3A : 0x2E, 2);
  t.shnum = static_cast<int>(LittleEndian(b, t.is64 ? 0x3C : 0x30, 2));
  t.shstrndx = static_cast<int>(LittleEndian(b, t.is64 ? 0x3E : 0x32, 2));
  return t;
}

void PutLittle(std::vector<unsigned char>& b, std::size_t at, std::uint64_t value, int size) {
  for (int i = 0; i < size; ++i) b.at(at + static_cast<std::size_t>(i)) = static_cast<unsigned char>(value >> (8 * i));
}

// Field offsets inside a section header and a program header.
std::size_t SectionField(const ElfTables& t, int index, const char* field) {
  const std::size_t at = t.shoff + static_cast<std::size_t>(index) * t.shentsize;
  if (std::strcmp(field, "name") == 0) return at;
  if (std::strcmp(field, "addr") == 0) return at + (t.is64 ? 0x10 : 0x0C);
  if (std::strcmp(field, "offset") == 0) return at + (t.is64 ? 0x18 : 0x10);
  return at + (t.is64 ? 0x20 : 0x14);  // size
}

std::optional<int> SectionIndex(const std::vector<unsigned char>& b, const ElfTables& t, const std::string& name) {
  const std::size_t strings = LittleEndian(b, SectionField(t, t.shstrndx, "offset"), t.is64 ? 8 : 4);
  for (int i = 0; i < t.shnum; ++i) {
    const std::size_t at = strings + LittleEndian(b, SectionField(t, i, "name"), 4);
    if (at + name.size() < b.size() && std::memcmp(&b[at], name.c_str(), name.size() + 1) == 0) return i;
  }
  return std::nullopt;
}

// The PT_LOAD that holds address: its header offset, vaddr and memsz.
struct Load {
  std::size_t header = 0;
  std::uint64_t vaddr = 0, memsz = 0;
};

std::optional<Load> LoadHolding(const std::vector<unsigned char>& b, const ElfTables& t, std::uint64_t address) {
  for (int i = 0; i < t.phnum; ++i) {
    const std::size_t at = t.phoff + static_cast<std::size_t>(i) * t.phentsize;
    if (LittleEndian(b, at, 4) != 1) continue;
    Load load;
    load.header = at;
    load.vaddr = LittleEndian(b, at + (t.is64 ? 0x10 : 0x08), t.is64 ? 8 : 4);
    load.memsz = LittleEndian(b, at + (t.is64 ? 0x28 : 0x14), t.is64 ? 8 : 4);
    if (address >= load.vaddr && address - load.vaddr < load.memsz) return load;
  }
  return std::nullopt;
}

void SetMemsz(std::vector<unsigned char>& b, const ElfTables& t, const Load& load, std::uint64_t memsz) {
  PutLittle(b, load.header + (t.is64 ? 0x28 : 0x14), memsz, t.is64 ? 8 : 4);
}

// Replaces every copy of from (with its NUL) by to, of the same length.
int ReplaceName(std::vector<unsigned char>& b, const std::string& from, const std::string& to) {
  EXPECT_EQ(from.size(), to.size());
  int count = 0;
  const std::string key = from + '\0';
  for (auto it = b.begin(); (it = std::search(it, b.end(), key.begin(), key.end())) != b.end(); it += key.size()) {
    std::copy(to.begin(), to.end(), it);
    ++count;
  }
  return count;
}

class ElfHostile : public ::testing::Test {
 protected:
  std::string Sample(const std::string& name, std::vector<std::string> flags) {
    WriteText(folder / "sample.c", kElfSample);
    const std::string out = folder / name;
    std::vector<std::string> command{"gcc", "-O0", "-o", out, folder / "sample.c"};
    command.insert(command.end(), flags.begin(), flags.end());
    std::string why;
    return Build(command, &why) ? out : "";
  }

  RunResult Run(const std::vector<std::string>& args) const { return cli.Raw(args); }

  TempFolder folder;
  Cli cli{folder};
};

// One patch of the sample: what it claims, and what the document must keep.
struct TailCase {
  const char* what;
  std::vector<std::string> flags;  // gcc flags of the sample
  const char* section;
  std::uint64_t claimed;           // the section's new size
  bool growLoad;                   // the PT_LOAD is made to hold the claim
  const char* logged;              // part of the parser's line about the cut, or "" for none
  // The size the segment must have, from the section's address, its PT_LOAD
  // before the patch and the claim.
  std::function<std::uint64_t(std::uint64_t address, const Load& load, std::uint64_t claimed)> kept;
};

TEST_F(ElfHostile, HugeVirtualSizesAreHeldToTheFormatAndCostOneLine) {
  const auto claim = [](std::uint64_t, const Load&, std::uint64_t claimed) { return claimed; };
  const auto loadEnd = [](std::uint64_t address, const Load& load, std::uint64_t) {
    return load.vaddr + load.memsz - address;
  };
  const auto space32 = [](std::uint64_t address, const Load&, std::uint64_t) { return (1ull << 32) - address; };
  const std::vector<TailCase> cases = {
      {"ELF64 .bss of 1 TiB inside its PT_LOAD", {}, ".bss", 1ull << 40, true, "", claim},
      {"ELF64 .bss of 1 TiB past its PT_LOAD", {}, ".bss", 1ull << 40, false, "bytes claimed", loadEnd},
      {"ELF64 .text of 2^55 bytes", {}, ".text", 1ull << 55, false, "bytes claimed", loadEnd},
      {"ELF32 .bss past 4 GiB inside its PT_LOAD", {"-m32", "-no-pie"}, ".bss", 0xFFFFFFF0u, true,
       "32-bit address space", space32},
  };
  for (const TailCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string original = Sample(std::string("tail-") + (c.flags.empty() ? "64" : "32"), c.flags);
    if (original.empty()) continue;  // no multilib for -m32
    std::vector<unsigned char> bytes = ReadFile(original);
    const ElfTables t = TablesOf(bytes);
    const std::optional<int> index = SectionIndex(bytes, t, c.section);
    ASSERT_TRUE(index.has_value());
    const std::uint64_t address = LittleEndian(bytes, SectionField(t, *index, "addr"), t.is64 ? 8 : 4);
    const std::optional<Load> load = LoadHolding(bytes, t, address);
    ASSERT_TRUE(load.has_value());
    PutLittle(bytes, SectionField(t, *index, "size"), c.claimed, t.is64 ? 8 : 4);
    if (c.growLoad) {
      const std::uint64_t memsz = address + c.claimed - load->vaddr;
      SetMemsz(bytes, t, *load, t.is64 ? memsz : std::min<std::uint64_t>(memsz, 0xFFFFFFFFu));
    }
    const std::string patched = folder / "patched";
    WriteFile(patched, bytes);

    const std::vector<std::string> quiet{"--no-refs", "--strings", ""};
    const Segment* segment = nullptr;
    const std::vector<Segment> segments = cli.Segments(patched, quiet);
    segment = SegmentNamed(segments, c.section);
    ASSERT_NE(segment, nullptr);
    EXPECT_EQ(static_cast<std::uint64_t>(segment->size), c.kept(address, *load, c.claimed));
    ExpectNoOverlap(segments);

    const RunResult log = Run({"log", patched, "--no-refs", "--strings", ""});
    EXPECT_EQ(log.status, 0) << log.err;
    if (*c.logged != 0) {
      EXPECT_NE(log.out.find(c.logged), std::string::npos) << log.out;
    } else {
      EXPECT_EQ(log.out.find("bytes claimed"), std::string::npos) << log.out;
    }

    // No more lines than the file without the claim, but for the tail line
    // and the names inside it; the original gets the same options.
    const std::size_t before = cli.Listing(original, quiet).size();
    const std::vector<ListingLine> after = cli.Listing(patched, quiet);
    EXPECT_LE(after.size(), before + 8) << "a virtual tail is one line, not one per 16 bytes";
    const bool tailLine = std::any_of(after.begin(), after.end(), [](const ListingLine& line) {
      return line.kind == "dump" && line.text.find(" bytes)") != std::string::npos;
    });
    if (c.kept(address, *load, c.claimed) >= 0x10000 && c.growLoad) {
      EXPECT_TRUE(tailLine) << "the tail shows as one dump line saying its size";
    }

    // Both finds walk over the tail and end (the guard of Run ends a hang).
    const RunResult line = Run({"find", patched, "--line", "bytes\\)", "--no-refs", "--strings", ""});
    EXPECT_EQ(line.status, 0) << line.err;
    if (tailLine) {
      EXPECT_FALSE(Lines(line.out).empty()) << "the tail line is found";
    }
    const RunResult hex = Run({"find", patched, "--hex", "00 01 02 03 04 05 06 07", "--no-refs", "--strings", ""});
    EXPECT_EQ(hex.status, 0) << hex.err;
    EXPECT_EQ(hex.signal, 0);
  }
}

// The sample with an ESC sequence in a section name and control characters
// in symbol names: DEL (which names may hold), and ESC, BEL, C1 CSI in UTF-8,
// tab and line feed (which the parser's second form of a refused name
// replaces).
std::vector<unsigned char> WithControlNames(std::vector<unsigned char> bytes) {
  EXPECT_GE(ReplaceName(bytes, ".data", "\x1B[2J\a"), 1);
  EXPECT_GE(ReplaceName(bytes, "sample_helper", "sample\x7Fhelper"), 1);
  EXPECT_GE(ReplaceName(bytes, "sample_visible", "\x1B]0;pwn\a\xC2\x9B" "abcd"), 1);
  EXPECT_GE(ReplaceName(bytes, "sample_counter", "tab\there\nnl!!!"), 1);
  return bytes;
}

// A byte of output that a terminal would act on: C0 controls but the tab and
// line feed that separate fields and lines, DEL, and the UTF-8 form of a C1
// control.
std::optional<std::size_t> ControlAt(const std::string& out) {
  for (std::size_t i = 0; i < out.size(); ++i) {
    const auto c = static_cast<unsigned char>(out[i]);
    if ((c < 0x20 && c != '\t' && c != '\n') || c == 0x7F) return i;
    if (c == 0xC2 && i + 1 < out.size() && static_cast<unsigned char>(out[i + 1]) >= 0x80 &&
        static_cast<unsigned char>(out[i + 1]) <= 0x9F) {
      return i;
    }
  }
  return std::nullopt;
}

TEST_F(ElfHostile, NoOutputOfAnyCommandCarriesAControlByteOfTheFile) {
  const std::string original = Sample("names", {});
  ASSERT_FALSE(original.empty());
  const std::string file = folder / "controls";
  WriteFile(file, WithControlNames(ReadFile(original)));
  // Every command over the file (refs at the entry point's page).
  const std::vector<std::vector<std::string>> commands = {
      {"probe", file},
      {"log", file},
      {"segments", file},
      {"names", file},
      {"listing", file},
      {"strings", file},
      {"refs", file, "0"},
      {"find", file, "--line", "pwn"},
      {"find", file, "--line", "2J"},
      {"find", file, "--hex", "1B 5B 32 4A"},
  };
  for (const std::vector<std::string>& command : commands) {
    SCOPED_TRACE(command[0] + " " + (command.size() > 2 ? command[2] : ""));
    const RunResult result = Run(command);
    EXPECT_EQ(result.signal, 0);
    for (const std::string* out : {&result.out, &result.err}) {
      const std::optional<std::size_t> at = ControlAt(*out);
      EXPECT_FALSE(at.has_value()) << "control byte at " << *at << ": " << out->substr(*at > 40 ? *at - 40 : 0, 80);
    }
  }
  // The names arrive, escaped.
  const std::string segments = Run({"segments", file}).out;
  EXPECT_NE(segments.find("\\x1B[2J\\x07"), std::string::npos) << segments;
  const std::string listing = Run({"listing", file}).out;
  EXPECT_NE(listing.find("sample\\x7Fhelper"), std::string::npos) << "the name with DEL shows escaped";
}

TEST_F(ElfHostile, AFileNameThatIsNotUtf8OpensAndShowsItsBytesEscaped) {
  const std::string original = Sample("plain", {});
  ASSERT_FALSE(original.empty());
  const std::vector<std::string> names = {"caf\xE9", "x\x80\xFF", "\xED\xB3\xA9", "\x1B[2J"};
  const std::vector<std::string> shown = {"caf\\xE9", "x\\x80\\xFF", "\\xED\\xB3\\xA9", "\\x1B[2J"};
  const std::vector<Segment> expected = cli.Segments(original, {"--no-refs", "--strings", ""});
  for (std::size_t i = 0; i < names.size(); ++i) {
    SCOPED_TRACE(shown[i]);
    const std::string file = folder / names[i];
    WriteFile(file, ReadFile(original));
    const std::vector<Segment> segments = cli.Segments(file, {"--no-refs", "--strings", ""});
    EXPECT_EQ(segments.size(), expected.size()) << "the file opens and parses as under its plain name";
    const RunResult log = Run({"log", file, "--no-refs", "--strings", ""});
    EXPECT_EQ(log.status, 0) << log.err;
    EXPECT_NE(log.out.find(shown[i]), std::string::npos) << log.out;
    EXPECT_FALSE(ControlAt(log.out).has_value());
  }
}

}  // namespace
}  // namespace kv::elf_test
