// Support of the PE parser tests: running programs (korvane-cli, the mingw-w64
// cross compilers and their binutils) with a guard against hangs, reading
// the answers of objdump and nm about a built image, the printed tables of
// korvane-cli, and the few header offsets the damage tests write to.
//
// The toolchain's objdump and nm are the independent view of each image: the
// tests compare what the parser makes of a file with what they print, so a
// fact about the sample program is never written into a test by hand.
#pragma once

#include "process_run.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace kv::pe_test {

using formats_test::Lines;
using formats_test::RunProgram;
using formats_test::RunResult;
using formats_test::Split;

inline std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  std::istringstream stream(line);
  for (std::string word; stream >> word;) words.push_back(word);
  return words;
}

// A hexadecimal number as objdump, nm and korvane-cli print it (korvane-cli
// splits 64-bit addresses with a backtick); nullopt when it is not one.
inline std::optional<std::int64_t> Hex(std::string text) {
  std::string digits;
  for (char c : text) {
    if (c != '`') digits += c;
  }
  if (digits.empty() || digits.size() > 16) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : digits) {
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else return std::nullopt;
    value = value * 16 + static_cast<std::uint64_t>(d);
  }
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

// ---------------------------------------------------------------------------
// What the toolchain says about an image.

struct Section {
  std::string name;
  std::int64_t address = 0;
  std::int64_t fileOffset = 0;
  bool contents = false;
  bool code = false;
};

struct ImportSlot {
  std::int64_t address = 0;  // the slot in the import address table
  std::string module;        // as the descriptor names it, e.g. KERNEL32.dll
  std::string member;
};

struct ImageFacts {
  bool is64 = false;
  std::int64_t imageBase = 0;
  std::int64_t entry = 0;  // address, 0 when the image has none
  std::vector<Section> sections;
  std::vector<ImportSlot> imports;
  std::vector<std::int64_t> functionStarts;  // PE32+ function table
  std::map<std::string, std::int64_t> symbols;  // nm, without leading _ and @n
};

// Reads the output of `objdump -h -p` and of `nm` for an image.
inline ImageFacts ParseFacts(const std::string& objdumpText, const std::string& nmText) {
  ImageFacts facts;
  const std::vector<std::string> lines = Lines(objdumpText);
  std::int64_t entryRva = 0;
  std::int64_t firstThunk = -1;
  std::string module;
  int slotIndex = 0;
  bool inImports = false;
  bool inFunctions = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    const std::vector<std::string> words = Words(line);
    if (words.empty()) {
      firstThunk = firstThunk >= 0 && !module.empty() ? -1 : firstThunk;
      inFunctions = false;
      continue;
    }
    if (words[0] == "Magic") facts.is64 = line.find("PE32+") != std::string::npos;
    if (words[0] == "ImageBase" && words.size() >= 2) facts.imageBase = Hex(words[1]).value_or(0);
    if (words[0] == "AddressOfEntryPoint" && words.size() >= 2) entryRva = Hex(words[1]).value_or(0);
    // Section lines: index, name, size, VMA, LMA, file offset, alignment;
    // the flags follow on the next line.
    if (words.size() == 7 && words[6].rfind("2**", 0) == 0 && Hex(words[0]) && i + 1 < lines.size()) {
      Section section;
      section.name = words[1];
      section.address = Hex(words[3]).value_or(0);
      section.fileOffset = Hex(words[5]).value_or(0);
      section.contents = lines[i + 1].find("CONTENTS") != std::string::npos;
      section.code = lines[i + 1].find("CODE") != std::string::npos;
      facts.sections.push_back(section);
      continue;
    }
    if (line.find("The Import Tables") != std::string::npos) inImports = true;
    if (line.find("The Export Tables") != std::string::npos || line.find("The Function Table") != std::string::npos ||
        line.find("PE File Base Relocations") != std::string::npos) {
      inImports = false;
    }
    if (line.find("The Function Table") != std::string::npos) {
      inFunctions = true;
      continue;
    }
    if (inFunctions && words.size() >= 3 && words[0].back() == ':') {
      if (auto begin = Hex(words[1])) facts.functionStarts.push_back(*begin);
      continue;
    }
    if (!inImports) continue;
    // A descriptor: vma, lookup table, time stamp, chain, name, first thunk.
    if (words.size() == 6 && line[0] == ' ' && Hex(words[0]) && Hex(words[5])) {
      firstThunk = *Hex(words[5]);
      module.clear();
      slotIndex = 0;
      continue;
    }
    if (line.find("DLL Name: ") != std::string::npos) {
      module = line.substr(line.find("DLL Name: ") + 10);
      continue;
    }
    // A slot: lookup entry vma, hint, name (the bound-to column is empty).
    if (firstThunk >= 0 && !module.empty() && words.size() == 3 && line[0] == '\t' && Hex(words[0])) {
      const std::int64_t slotSize = facts.is64 ? 8 : 4;
      // An import by ordinal shows the ordinal and no name.
      const std::string member = words[2] == "<none>" ? "#" + std::to_string(std::stoll(words[1])) : words[2];
      facts.imports.push_back({facts.imageBase + firstThunk + slotIndex * slotSize, module, member});
      ++slotIndex;
    }
  }
  if (entryRva != 0) facts.entry = facts.imageBase + entryRva;
  for (const std::string& line : Lines(nmText)) {
    const std::vector<std::string> words = Words(line);
    if (words.size() != 3 || !Hex(words[0])) continue;
    std::string name = words[2];
    if (!facts.is64 && !name.empty() && name[0] == '_') name.erase(0, 1);
    if (const std::size_t at = name.find('@'); at != std::string::npos && at > 0) name.erase(at);
    facts.symbols.emplace(name, *Hex(words[0]));
  }
  return facts;
}

// Runs `objdump -h -p` and `nm` of the image at path; tool is the cross
// prefix, e.g. "x86_64-w64-mingw32-".
inline RunResult ObjdumpOf(const std::string& tool, const std::string& path) {
  return RunProgram({tool + "objdump", "-h", "-p", path});
}
inline RunResult NmOf(const std::string& tool, const std::string& path) { return RunProgram({tool + "nm", path}); }

inline std::string TextOfFile(const std::string& path) {
  const std::vector<unsigned char> bytes = ReadFile(path);
  return std::string(bytes.begin(), bytes.end());
}

// The address of the first symbol whose name ends with tail, or -1.
inline std::int64_t SymbolEndingWith(const ImageFacts& facts, const std::string& tail) {
  for (const auto& [name, address] : facts.symbols) {
    if (name.size() >= tail.size() && name.compare(name.size() - tail.size(), tail.size(), tail) == 0) return address;
  }
  return -1;
}

// ---------------------------------------------------------------------------
// The tables korvane-cli prints.

struct CliSegment {
  std::int64_t address = 0;
  std::int64_t offset = 0;
  std::int64_t fileSize = 0;
  std::int64_t size = 0;
  std::string codeSize;  // "16", "32", "64" or "data"
  std::string name;
};

inline std::vector<CliSegment> ParseSegments(const std::string& out) {
  std::vector<CliSegment> segments;
  for (const std::string& line : Lines(out)) {
    const std::vector<std::string> f = Split(line, '\t');
    if (f.size() < 6) continue;
    segments.push_back({Hex(f[0]).value_or(-1), Hex(f[1]).value_or(-1), Hex(f[2]).value_or(-1), Hex(f[3]).value_or(-1),
                        f[4], f[5]});
  }
  return segments;
}

// Every name at every address (several names may share one).
inline std::multimap<std::int64_t, std::string> ParseNames(const std::string& out) {
  std::multimap<std::int64_t, std::string> names;
  for (const std::string& line : Lines(out)) {
    const std::vector<std::string> f = Split(line, '\t');
    if (f.size() >= 3) names.emplace(Hex(f[0]).value_or(-1), f[2]);
  }
  return names;
}

inline bool HasName(const std::multimap<std::int64_t, std::string>& names, std::int64_t address,
                    const std::string& name) {
  auto [first, last] = names.equal_range(address);
  for (auto it = first; it != last; ++it) {
    if (it->second == name) return true;
  }
  return false;
}

struct ListingLine {
  std::int64_t address = 0;
  std::string kind;  // code, data, dump, name, comment, ...
  std::string bytes;
  std::string text;
};

inline std::vector<ListingLine> ParseListing(const std::string& out) {
  std::vector<ListingLine> lines;
  for (const std::string& line : Lines(out)) {
    const std::vector<std::string> f = Split(line, '\t');
    if (f.size() < 2) continue;
    ListingLine entry;
    entry.address = Hex(f[0]).value_or(-1);
    entry.kind = f[1];
    if (f.size() > 2) entry.bytes = f[2];
    for (std::size_t i = 3; i < f.size(); ++i) entry.text += (i > 3 ? "\t" : "") + f[i];
    lines.push_back(entry);
  }
  return lines;
}

// ---------------------------------------------------------------------------
// Header offsets of an image, for the damage tests.

struct HeaderOffsets {
  std::uint32_t lfanew = 0;
  std::uint32_t fileHeader = 0;
  std::uint32_t optional = 0;
  std::uint32_t directories = 0;  // the data directory table
  std::uint32_t sectionTable = 0;
  std::uint16_t sectionCount = 0;
  bool is64 = false;
};

inline std::uint32_t Get32(const std::vector<unsigned char>& b, std::size_t at) {
  return static_cast<std::uint32_t>(b.at(at)) | static_cast<std::uint32_t>(b.at(at + 1)) << 8 |
         static_cast<std::uint32_t>(b.at(at + 2)) << 16 | static_cast<std::uint32_t>(b.at(at + 3)) << 24;
}

inline std::uint16_t Get16(const std::vector<unsigned char>& b, std::size_t at) {
  return static_cast<std::uint16_t>(b.at(at) | b.at(at + 1) << 8);
}

inline void Put32(std::vector<unsigned char>& b, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) b.at(at + static_cast<std::size_t>(i)) = static_cast<unsigned char>(value >> (8 * i));
}

inline void Put16(std::vector<unsigned char>& b, std::size_t at, std::uint16_t value) {
  b.at(at) = static_cast<unsigned char>(value);
  b.at(at + 1) = static_cast<unsigned char>(value >> 8);
}

inline HeaderOffsets ReadHeaderOffsets(const std::vector<unsigned char>& b) {
  HeaderOffsets h;
  h.lfanew = Get32(b, 0x3C);
  h.fileHeader = h.lfanew + 4;
  h.optional = h.lfanew + 24;
  h.sectionCount = Get16(b, h.fileHeader + 2);
  h.is64 = Get16(b, h.optional) == 0x20B;
  h.directories = h.optional + (h.is64 ? 112 : 96);
  h.sectionTable = h.optional + Get16(b, h.fileHeader + 16);
  return h;
}

// File offset of an RVA through the section table; nullopt when no section
// holds it in its raw data.
inline std::optional<std::size_t> OffsetOfRva(const std::vector<unsigned char>& b, const HeaderOffsets& h,
                                              std::uint32_t rva) {
  for (std::uint16_t i = 0; i < h.sectionCount; ++i) {
    const std::size_t s = h.sectionTable + i * 40u;
    const std::uint32_t address = Get32(b, s + 12);
    const std::uint32_t rawSize = Get32(b, s + 16);
    const std::uint32_t rawOffset = Get32(b, s + 20);
    if (rva >= address && rva - address < rawSize) return rawOffset + (rva - address);
  }
  return std::nullopt;
}

// ---------------------------------------------------------------------------
// The sample images and korvane-cli.

struct Sample {
  const char* label;
  const char* tool;  // cross prefix of gcc, objdump and nm
  bool dll;
};

// Test names and failure lines show the sample by its label.
inline void PrintTo(const Sample& sample, std::ostream* out) { *out << sample.label; }

inline const Sample kSamples[] = {
    {"Exe32", "i686-w64-mingw32-", false},
    {"Dll32", "i686-w64-mingw32-", true},
    {"Exe64", "x86_64-w64-mingw32-", false},
    {"Dll64", "x86_64-w64-mingw32-", true},
};

inline std::string SourceDir() { return std::filesystem::path(__FILE__).parent_path().string(); }
inline std::string ParserDir() { return std::filesystem::path(KORVANE_CLI_PATH).parent_path().string(); }

// The options folder of korvane-cli's runs: empty, so that no option of the
// user's own korvane.ini changes what the tests see.
inline const std::string& ConfigHome() {
  static const std::string folder = [] {
    char dir[] = "/tmp/kvpe-config-XXXXXX";
    return std::string(mkdtemp(dir) != nullptr ? dir : "/nonexistent-korvane-config");
  }();
  return folder;
}

// korvane-cli with the parsers the build put beside it.
inline RunResult Cli(const std::string& command, const std::string& file, std::vector<std::string> more = {}) {
  std::vector<std::string> args = {KORVANE_CLI_PATH, command, file, "--parsers", ParserDir()};
  args.insert(args.end(), more.begin(), more.end());
  return RunProgram(args, ConfigHome());
}

// The four images. They are built into a folder beside the test program and
// kept there while their sources stay the same: ctest runs every test in a
// process of its own, so a build per process would repeat the compilers for
// each test. A file lock makes parallel processes wait for one build, which
// goes to a fresh folder and is renamed into place with its stamp (the text
// of the sources) only when complete, with the output of objdump and nm for
// each image beside it. Copies that tests write go to a
// temporary folder of the process (Dir), removed at exit.
class PeImages {
 public:
  static PeImages& Get() {
    static PeImages images;
    return images;
  }
  const std::string& Path(const Sample& sample) const { return paths_.at(sample.label); }
  const ImageFacts& Facts(const Sample& sample) const { return facts_.at(sample.label); }
  const std::string& Problem() const { return problem_; }
  const std::string& Dir() const { return dir_; }

 private:
  PeImages() {
    ConfigHome();  // made first, so that it outlives this object
    char dir[] = "/tmp/kvpe-XXXXXX";
    if (mkdtemp(dir) == nullptr) {
      problem_ = "no temporary folder";
      return;
    }
    dir_ = dir;
    const std::filesystem::path home = std::filesystem::read_symlink("/proc/self/exe").parent_path();
    const std::string cache = (home / "pe-samples").string();
    const int lock = open((home / "pe-samples.lock").c_str(), O_RDWR | O_CREAT, 0644);
    if (lock >= 0) flock(lock, LOCK_EX);
    std::string stamp = "images with objdump and nm output\n";  // changes with what Build leaves
    for (const char* source : {"pe_sample.c", "pe_ordinal.def", "pe_delay.def"}) {
      const std::vector<unsigned char> text = ReadFile(SourceDir() + "/" + source);
      stamp.append(text.begin(), text.end());
    }
    const std::vector<unsigned char> cached = ReadFile(cache + "/stamp");
    bool complete = std::string(cached.begin(), cached.end()) == stamp;
    for (const Sample& sample : kSamples) {
      complete = complete && std::filesystem::exists(cache + "/" + FileName(sample) + ".nm");
    }
    if (!complete) Build(cache, stamp);
    if (lock >= 0) close(lock);  // releases the lock
    if (!problem_.empty()) return;
    for (const Sample& sample : kSamples) {
      const std::string path = cache + "/" + FileName(sample);
      paths_[sample.label] = path;
      facts_[sample.label] = ParseFacts(TextOfFile(path + ".objdump"), TextOfFile(path + ".nm"));
    }
  }
  ~PeImages() {
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
    std::filesystem::remove_all(ConfigHome());
  }

  static std::string FileName(const Sample& sample) { return std::string(sample.label) + (sample.dll ? ".dll" : ".exe"); }

  void Build(const std::string& cache, const std::string& stamp) {
    const std::string fresh = cache + ".new";
    std::error_code ignored;
    std::filesystem::remove_all(fresh, ignored);
    std::filesystem::create_directories(fresh, ignored);
    for (const Sample& sample : kSamples) {
      const std::string path = fresh + "/" + FileName(sample);
      std::vector<std::string> args = {std::string(sample.tool) + "gcc", "-O1", "-o", path, SourceDir() + "/pe_sample.c"};
      if (sample.dll) {
        args.insert(args.begin() + 1, "-shared");
        args.insert(args.begin() + 1, "-DKV_SAMPLE_DLL");
      }
      if (!sample.dll) {
        // Import libraries: one by ordinal only, one of delay-load imports.
        for (const char* kind : {"ordinal", "delay"}) {
          const std::string library = fresh + "/" + sample.label + "-" + kind + ".a";
          const RunResult tool =
              RunProgram({std::string(sample.tool) + "dlltool", "-d", SourceDir() + "/pe_" + kind + ".def",
                          kind == std::string("delay") ? "-y" : "-l", library});
          if (tool.status != 0) {
            problem_ = std::string(sample.tool) + "dlltool failed (" + std::to_string(tool.status) + "): " + tool.err;
            return;
          }
          args.push_back(library);
        }
      }
      const RunResult built = RunProgram(args);
      if (built.status != 0) {
        problem_ = args[0] + " failed (" + std::to_string(built.status) + "): " + built.err;
        return;
      }
      if (!sample.dll &&
          !EnterDelayDirectory(path, ParseFacts(ObjdumpOf(sample.tool, path).out, NmOf(sample.tool, path).out))) {
        problem_ = std::string("no delay-load import descriptor in ") + path;
        return;
      }
      // What the toolchain says about the final image, kept beside it.
      const RunResult objdump = ObjdumpOf(sample.tool, path);
      const RunResult nm = NmOf(sample.tool, path);
      if (objdump.status != 0 || nm.status != 0) {
        problem_ = "objdump or nm failed on " + path + ": " + objdump.err + nm.err;
        return;
      }
      std::ofstream(path + ".objdump", std::ios::binary) << objdump.out;
      std::ofstream(path + ".nm", std::ios::binary) << nm.out;
    }
    std::ofstream(fresh + "/stamp", std::ios::binary) << stamp;
    std::filesystem::remove_all(cache, ignored);
    std::filesystem::rename(fresh, cache, ignored);
    if (ignored) problem_ = "cannot publish the images in " + cache + ": " + ignored.message();
  }

  // The GNU linker builds the delay-load descriptor but leaves the image's
  // delay-import directory entry empty; the entry is written here from the
  // descriptor's symbol (one descriptor of 32 bytes).
  static bool EnterDelayDirectory(const std::string& path, const ImageFacts& facts) {
    for (const auto& [name, address] : facts.symbols) {
      if (name.find("DELAY_IMPORT_DESCRIPTOR_") == std::string::npos) continue;
      std::vector<unsigned char> bytes = ReadFile(path);
      const std::uint32_t lfanew = Get32(bytes, 0x3C);
      const std::size_t directories = lfanew + 24 + (Get16(bytes, lfanew + 24) == 0x20B ? 112 : 96);
      Put32(bytes, directories + 13 * 8, static_cast<std::uint32_t>(address - facts.imageBase));
      Put32(bytes, directories + 13 * 8 + 4, 32);
      WriteFile(path, bytes);
      return true;
    }
    return false;
  }

  std::string dir_;
  std::string problem_;
  std::map<std::string, std::string> paths_;
  std::map<std::string, ImageFacts> facts_;
};

}  // namespace kv::pe_test
