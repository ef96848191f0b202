// Damaged ELF files through korvane-cli: copies of gcc-built binaries and of
// the C library, cut at random lengths or with random bytes changed in the
// ELF header, the program headers or the section header table (fixed seeds,
// so a failure repeats). Every copy must open without a crash or a hang, and
// without a Lua error: neither one that leaves ParseFile (an error line naming
// elf.lua) nor one the parser's own guard had to catch ("parsing stopped"),
// since every read is bounds-checked.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "elf_test_support.h"

namespace kv::elf_test {
namespace {

enum class Damage { kCut, kHeaders, kSectionTable };

const char* DamageName(Damage damage) {
  switch (damage) {
    case Damage::kCut:
      return "cut";
    case Damage::kHeaders:
      return "headers";
    case Damage::kSectionTable:
      return "section table";
  }
  return "";
}

// A damaged copy of bytes.
std::vector<unsigned char> Damaged(const std::vector<unsigned char>& bytes, Damage damage, std::mt19937& random) {
  std::vector<unsigned char> copy = bytes;
  const bool is64 = bytes.size() > 4 && bytes[4] == 2;
  auto below = [&random](std::uint64_t limit) {
    return limit == 0 ? 0 : std::uniform_int_distribution<std::uint64_t>(0, limit - 1)(random);
  };
  switch (damage) {
    case Damage::kCut:
      copy.resize(below(bytes.size()));
      break;
    case Damage::kHeaders: {
      // The ELF header and the program header table behind it.
      const std::uint64_t phoff = LittleEndian(bytes, is64 ? 0x20 : 0x1C, is64 ? 8 : 4);
      const std::uint64_t phnum = LittleEndian(bytes, is64 ? 0x38 : 0x2C, 2);
      const std::uint64_t headers = std::max<std::uint64_t>(is64 ? 64 : 52, phoff + phnum * (is64 ? 56 : 32));
      const std::uint64_t span = std::min<std::uint64_t>(bytes.size(), headers);
      const int flips = 1 + static_cast<int>(below(8));
      for (int i = 0; i < flips; ++i) copy[below(span)] = static_cast<unsigned char>(below(256));
      break;
    }
    case Damage::kSectionTable: {
      const std::uint64_t shoff = LittleEndian(bytes, is64 ? 0x28 : 0x20, is64 ? 8 : 4);
      if (shoff >= bytes.size()) break;
      const int flips = 1 + static_cast<int>(below(16));
      for (int i = 0; i < flips; ++i) {
        copy[shoff + below(bytes.size() - shoff)] = static_cast<unsigned char>(below(256));
      }
      break;
    }
  }
  return copy;
}

class ElfDamage : public ::testing::Test {
 protected:
  // Opens every damaged copy of file; returns how many the ELF parser parsed.
  int OpenDamagedCopies(const std::string& file, std::uint32_t seed, int perDamage) {
    const std::vector<unsigned char> bytes = ReadFile(file);
    EXPECT_GT(bytes.size(), 64u) << file;
    std::mt19937 random(seed);
    int parsed = 0;
    for (Damage damage : {Damage::kCut, Damage::kHeaders, Damage::kSectionTable}) {
      for (int i = 0; i < perDamage; ++i) {
        SCOPED_TRACE(std::string(DamageName(damage)) + " #" + std::to_string(i) + " of " + file);
        const std::string copy = folder / "damaged";
        WriteFile(copy, Damaged(bytes, damage, random));
        const RunResult result = cli.Raw({"log", copy, "--no-refs", "--strings", ""});
        EXPECT_EQ(result.signal, 0) << "crashed or hung";
        EXPECT_TRUE(result.status == 0 || result.status == 1) << result.status << "\n" << result.err;
        EXPECT_EQ(result.out.find("elf.lua:"), std::string::npos) << result.out;
        EXPECT_EQ(result.out.find("parsing stopped"), std::string::npos) << result.out;
        if (result.out.find("Main parser: 'ELF'") != std::string::npos) ++parsed;
      }
    }
    return parsed;
  }

  std::string BuiltSample(const std::string& name, std::vector<std::string> flags) {
    WriteText(folder / "sample.c", kElfSample);
    const std::string out = folder / name;
    std::vector<std::string> command{"gcc", "-O0", "-o", out, folder / "sample.c"};
    command.insert(command.end(), flags.begin(), flags.end());
    std::string why;
    return Build(command, &why) ? out : "";
  }

  TempFolder folder;
  Cli cli{folder};
};

TEST_F(ElfDamage, DamagedBuiltBinariesOpenWithoutCrashHangOrLuaError) {
  struct Row {
    const char* name;
    std::vector<std::string> flags;
    std::uint32_t seed;
  };
  const std::vector<Row> rows = {
      {"exec64", {}, 11}, {"exec32", {"-m32", "-no-pie"}, 12}, {"object64.o", {"-c"}, 13}};
  for (const Row& row : rows) {
    const std::string file = BuiltSample(row.name, row.flags);
    if (file.empty()) continue;  // no multilib for -m32
    // Most damaged copies still are ELF files the parser takes.
    EXPECT_GE(OpenDamagedCopies(file, row.seed, 8), 12) << row.name;
  }
}

TEST_F(ElfDamage, DamagedCopiesOfTheCLibraryOpenWithoutCrashHangOrLuaError) {
  const std::string libc = "/lib/x86_64-linux-gnu/libc.so.6";
  if (!std::filesystem::exists(libc)) GTEST_SKIP() << "no " << libc;
  EXPECT_GE(OpenDamagedCopies(std::filesystem::canonical(libc).string(), 21, 6), 8);
}

// An x86-64 relocatable object made here: a .text of ret bytes with one
// global function symbol every 4 bytes, whose names point into a string
// table of letters with no NUL byte at all.
std::vector<unsigned char> ObjectWithoutNulInItsStrings(int symbols, std::size_t tableSize) {
  const std::size_t text = 64;
  const std::size_t textSize = static_cast<std::size_t>(symbols) * 4;
  std::vector<unsigned char> out(text + textSize, 0xC3);
  std::fill(out.begin(), out.begin() + text, 0);
  auto put = [&out](std::size_t at, std::uint64_t value, int size) {
    for (int i = 0; i < size; ++i) out[at + i] = static_cast<unsigned char>(value >> (8 * i));
  };
  auto append = [&out](std::uint64_t value, int size) {
    for (int i = 0; i < size; ++i) out.push_back(static_cast<unsigned char>(value >> (8 * i)));
  };
  const std::size_t symtab = out.size();
  for (int i = 0; i <= symbols; ++i) {
    const bool null = i == 0;
    append(null ? 0 : 1 + (static_cast<std::uint64_t>(i) * 7919) % (tableSize - 1), 4);  // st_name
    append(null ? 0 : 0x12, 1);                                                           // global function
    append(0, 1);
    append(null ? 0 : 1, 2);                                                               // in .text
    append(null ? 0 : static_cast<std::uint64_t>(i - 1) * 4, 8);
    append(0, 8);
  }
  const std::size_t strtab = out.size();
  std::mt19937 random(7);
  for (std::size_t i = 0; i < tableSize; ++i) out.push_back(static_cast<unsigned char>('a' + random() % 26));
  const std::size_t shstrtab = out.size();
  const std::string names = std::string("\0.text\0.symtab\0.strtab\0.shstrtab\0", 34);
  out.insert(out.end(), names.begin(), names.end());
  while (out.size() % 8 != 0) out.push_back(0);
  const std::size_t headers = out.size();
  struct Section {
    std::uint32_t name, type;
    std::uint64_t flags, offset, size;
    std::uint32_t link, info;
    std::uint64_t align, entsize;
  };
  const Section sections[] = {
      {0, 0, 0, 0, 0, 0, 0, 0, 0},
      {1, 1, 6, text, textSize, 0, 0, 16, 0},
      {7, 2, 0, symtab, strtab - symtab, 3, 1, 8, 24},
      {15, 3, 0, strtab, tableSize, 0, 0, 1, 0},
      {23, 3, 0, shstrtab, names.size(), 0, 0, 1, 0},
  };
  for (const Section& s : sections) {
    append(s.name, 4), append(s.type, 4), append(s.flags, 8), append(0, 8), append(s.offset, 8);
    append(s.size, 8), append(s.link, 4), append(s.info, 4), append(s.align, 8), append(s.entsize, 8);
  }
  const unsigned char ident[] = {0x7F, 'E', 'L', 'F', 2, 1, 1};
  std::copy(std::begin(ident), std::end(ident), out.begin());
  put(16, 1, 2);           // relocatable
  put(18, 0x3E, 2);        // x86-64
  put(20, 1, 4);
  put(0x28, headers, 8);   // e_shoff
  put(0x34, 64, 2);        // e_ehsize
  put(0x3A, 64, 2);        // e_shentsize
  put(0x3C, 5, 2);         // e_shnum
  put(0x3E, 4, 2);         // e_shstrndx
  return out;
}

// Before names were cut, 30,000 such symbols over a 2 MB table took minutes
// and gigabytes (each name ran to the end of the table); the run must now
// finish well inside the guard, with every name cut.
TEST_F(ElfDamage, AStringTableWithoutNulBytesCutsEveryNameInsteadOfRunningToItsEnd) {
  for (const int symbols : {2000, 30000}) {
    const std::string file = folder / ("nonul-" + std::to_string(symbols) + ".o");
    WriteFile(file, ObjectWithoutNulInItsStrings(symbols, std::size_t{2} << 20));
    const RunResult result = cli.Raw({"names", file, "--no-refs", "--strings", ""});
    ASSERT_EQ(result.signal, 0) << "crashed or hung with " << symbols << " symbols";
    ASSERT_EQ(result.status, 0) << result.err;
    std::size_t longest = 0;
    int lines = 0;
    for (const std::string& line : Lines(result.out)) {
      const std::vector<std::string> fields = Split(line, '\t');
      ASSERT_GE(fields.size(), 3u) << line.substr(0, 80);
      longest = std::max(longest, fields[2].size());
      ++lines;
    }
    EXPECT_EQ(lines, symbols) << "one name for each function";
    EXPECT_EQ(longest, 1024u) << "names are cut at 1024 bytes";
  }
}

}  // namespace
}  // namespace kv::elf_test
