// Support of the ELF and MZ parser tests: running programs (korvane-cli, gcc,
// nasm, nm, objdump) with a guard against hangs, building sample binaries in
// a temporary folder, and reading the tables korvane-cli prints.
//
// korvane-cli runs with XDG_CONFIG_HOME pointing into the temporary folder
// (no user options) and without --parsers, so the parsers it uses are the
// ones the build put beside it. The toolchain's nm and objdump are the
// independent view of each binary: symbol and PLT names are compared with
// what they print, never written into a test by hand.
#pragma once

#include "process_run.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace kv::elf_test {

using formats_test::Lines;
using formats_test::RunResult;
using formats_test::Split;

// Runs args[0] (searched on PATH) under the hang guard of RunProgram.
inline RunResult Run(const std::vector<std::string>& args, unsigned guardSeconds = 120) {
  return formats_test::RunProgram(args, "", guardSeconds);
}

// A hexadecimal number as nm, objdump and korvane-cli print it (korvane-cli
// splits 64-bit addresses with a backtick); nullopt when it is not one.
inline std::optional<std::int64_t> Hex(const std::string& text) {
  std::uint64_t value = 0;
  int digits = 0;
  for (char c : text) {
    if (c == '`') continue;
    int d;
    if (c >= '0' && c <= '9') {
      d = c - '0';
    } else if (c >= 'a' && c <= 'f') {
      d = c - 'a' + 10;
    } else if (c >= 'A' && c <= 'F') {
      d = c - 'A' + 10;
    } else {
      return std::nullopt;
    }
    if (++digits > 16) return std::nullopt;
    value = value * 16 + static_cast<std::uint64_t>(d);
  }
  if (digits == 0) return std::nullopt;
  return static_cast<std::int64_t>(value);
}

inline std::string HexText(std::int64_t value) {
  std::ostringstream text;
  text << std::hex << std::uppercase << value;
  return text.str();
}

inline std::vector<unsigned char> ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

inline void WriteFile(const std::string& path, const std::vector<unsigned char>& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline void WriteText(const std::string& path, const std::string& text) {
  std::ofstream file(path, std::ios::trunc);
  file << text;
}

// A little-endian value of size bytes at offset of bytes (0 past the end).
inline std::uint64_t LittleEndian(const std::vector<unsigned char>& bytes, std::size_t offset, int size) {
  std::uint64_t value = 0;
  for (int i = size - 1; i >= 0; --i) {
    const std::size_t at = offset + static_cast<std::size_t>(i);
    value = value << 8 | (at < bytes.size() ? bytes[at] : 0);
  }
  return value;
}

// A temporary folder, removed with its files.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = ::testing::TempDir() + "korvane-formats-XXXXXX";
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~TempFolder() {
    std::error_code code;
    if (!path_.empty()) std::filesystem::remove_all(path_, code);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// ---------------------------------------------------------------------------
// korvane-cli.

// The tables korvane-cli prints.
struct Segment {
  std::int64_t address = 0;
  std::int64_t offset = 0;
  std::int64_t fileSize = 0;
  std::int64_t size = 0;
  std::string code;  // "16", "32", "64" or "data"
  std::string name;
};

struct ListingLine {
  std::int64_t address = 0;
  std::string kind;  // name, code, data, dump, comment, ...
  std::string bytes;
  std::string text;
  std::string comment;  // the on-line comment of a body line, with its "; "
};

class Cli {
 public:
  explicit Cli(const TempFolder& folder) : config_(folder / "config") {
    std::filesystem::create_directories(config_);
    setenv("XDG_CONFIG_HOME", config_.c_str(), 1);
  }

  RunResult Raw(std::vector<std::string> args) const {
    args.insert(args.begin(), KORVANE_CLI_PATH);
    return Run(args);
  }

  // Runs a command over file and expects a ready document.
  std::vector<std::string> Ready(const std::string& command, const std::string& file,
                                 std::vector<std::string> options = {}) const {
    std::vector<std::string> args{command, file};
    args.insert(args.end(), options.begin(), options.end());
    const RunResult result = Raw(args);
    EXPECT_EQ(result.status, 0) << command << " " << file << ":\n" << result.err;
    return Lines(result.out);
  }

  std::vector<Segment> Segments(const std::string& file, std::vector<std::string> options = {}) const {
    std::vector<Segment> segments;
    for (const std::string& line : Ready("segments", file, options)) {
      const std::vector<std::string> f = Split(line, '\t');
      if (f.size() < 5) continue;
      Segment s;
      s.address = Hex(f[0]).value_or(-1);
      s.offset = Hex(f[1]).value_or(-1);
      s.fileSize = Hex(f[2]).value_or(-1);
      s.size = Hex(f[3]).value_or(-1);
      s.code = f[4];
      s.name = f.size() > 5 ? f[5] : "";
      segments.push_back(s);
    }
    return segments;
  }

  // name -> addresses (a name is unique in a document, but keep what came).
  std::multimap<std::string, std::int64_t> Names(const std::string& file,
                                                 std::vector<std::string> options = {}) const {
    std::multimap<std::string, std::int64_t> names;
    for (const std::string& line : Ready("names", file, options)) {
      const std::vector<std::string> f = Split(line, '\t');
      if (f.size() >= 3) names.emplace(f[2], Hex(f[0]).value_or(-1));
    }
    return names;
  }

  std::vector<ListingLine> Listing(const std::string& file, std::vector<std::string> options = {}) const {
    std::vector<ListingLine> lines;
    for (const std::string& line : Ready("listing", file, options)) {
      const std::vector<std::string> f = Split(line, '\t');
      if (f.size() < 2) continue;
      lines.push_back({Hex(f[0]).value_or(-1), f[1], f.size() > 2 ? f[2] : "", f.size() > 3 ? f[3] : "",
                       f.size() > 4 ? f[4] : ""});
    }
    return lines;
  }

 private:
  std::string config_;
};

inline const Segment* SegmentNamed(const std::vector<Segment>& segments, const std::string& name) {
  for (const Segment& s : segments) {
    if (s.name == name) return &s;
  }
  return nullptr;
}

inline bool HasName(const std::multimap<std::string, std::int64_t>& names, const std::string& name,
                    std::int64_t address) {
  const auto [first, last] = names.equal_range(name);
  for (auto it = first; it != last; ++it) {
    if (it->second == address) return true;
  }
  return false;
}

// Segments are sorted, and none overlaps the next.
inline void ExpectNoOverlap(const std::vector<Segment>& segments) {
  for (std::size_t i = 1; i < segments.size(); ++i) {
    EXPECT_LE(segments[i - 1].address + segments[i - 1].size, segments[i].address)
        << segments[i - 1].name << " and " << segments[i].name;
  }
}

// ---------------------------------------------------------------------------
// The toolchain.

// The C program the ELF tests build: a static function, two exported ones, a
// variable in .data and one in .bss, and three calls into the C library.
inline constexpr const char* kElfSample = R"(#include <stdio.h>
#include <stdlib.h>
int sample_counter;
int sample_table[4] = {1, 2, 3, 4};
static int sample_helper(int x) { return x * 3; }
int sample_visible(int x) { return sample_helper(x) + sample_table[x & 3]; }
int main(int argc, char** argv) {
  printf("%d\n", sample_visible(argc));
  puts(argv[0]);
  sample_counter = atoi(argv[0]);
  return sample_counter;
}
)";

// Builds with a command line; false (and the compiler's words in *why) when
// the tool is missing or refuses.
inline bool Build(const std::vector<std::string>& command, std::string* why) {
  const RunResult result = Run(command);
  if (result.status == 0) return true;
  *why = command[0] + " failed (" + std::to_string(result.status) + "): " + result.err;
  return false;
}

// Symbols nm prints for a file: name -> address, for the defined symbols of
// the kinds given (nm's letters, e.g. "Tt" for text).
inline std::map<std::string, std::int64_t> NmSymbols(const std::string& file, const std::string& kinds,
                                                     bool dynamic = false) {
  std::map<std::string, std::int64_t> symbols;
  std::vector<std::string> args{"nm", "--defined-only"};
  if (dynamic) args.push_back("-D");
  args.push_back(file);
  for (const std::string& line : Lines(Run(args).out)) {
    std::istringstream words(line);
    std::string address, kind, name;
    if (!(words >> address >> kind >> name)) continue;
    if (kinds.find(kind) == std::string::npos) continue;
    if (const auto value = Hex(address)) symbols.emplace(name, *value);
  }
  return symbols;
}

// The PLT entries objdump labels name@plt: address -> name@plt.
inline std::map<std::int64_t, std::string> ObjdumpPltEntries(const std::string& file) {
  std::map<std::int64_t, std::string> entries;
  for (const std::string& line : Lines(Run({"objdump", "-d", "--no-show-raw-insn", file}).out)) {
    // "0000000000001030 <puts@plt>:"
    const std::size_t open = line.find(" <");
    if (open == std::string::npos || line.size() < 3 || line.substr(line.size() - 6) != "@plt>:") continue;
    if (const auto address = Hex(line.substr(0, open))) {
      entries.emplace(*address, line.substr(open + 2, line.size() - open - 4));
    }
  }
  return entries;
}

// The GOT slots that objdump -R shows filled with a symbol (GLOB_DAT and
// JUMP_SLOT relocations): address -> symbol name without its version.
inline std::map<std::int64_t, std::string> ObjdumpGotSlots(const std::string& file) {
  std::map<std::int64_t, std::string> slots;
  for (const std::string& line : Lines(Run({"objdump", "-R", file}).out)) {
    std::istringstream words(line);
    std::string offset, type, value;
    if (!(words >> offset >> type >> value)) continue;
    if (!type.ends_with("_GLOB_DAT") && !type.ends_with("_JUMP_SLOT")) continue;
    const auto address = Hex(offset);
    if (address) slots.emplace(*address, value.substr(0, value.find('@')));
  }
  return slots;
}

}  // namespace kv::elf_test
