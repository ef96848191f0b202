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

}  // namespace
}  // namespace kv::elf_test
