// The shipped MZ parser through korvane-cli, over DOS programs that nasm
// assembles at test time: the load module as 16-bit code at an editable base,
// the header and its relocation table, the entry point CS:IP, the memory the
// program asks for, an overlay, damaged copies; a .com file and the DOS stub
// of a PE file are not MZ programs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "elf_test_support.h"

namespace kv::elf_test {
namespace {

// A header of two paragraphs with one relocation; the load module holds a
// message, then code at CS:IP = 0001:0002 (module offset 0x12).
constexpr const char* kDosProgram = R"(bits 16
org 0
header:
  db 'MZ'
  dw (file_end - header) % 512
  dw (file_end - header + 511) / 512
  dw 1                   ; relocations
  dw 2                   ; header paragraphs
  dw 0x10                ; e_minalloc
  dw 0xFFFF
  dw 0, 0x200            ; SS:SP
  dw 0
  dw 2, 1                ; IP, CS
  dw reloc - header
  dw 0
reloc:
  dw fixup - module + 1, 0
  times 32 - ($ - $$) db 0
module:
  db 'Hello from DOS$'
  times 0x12 - ($ - module) db 0
start:
fixup:
  mov ax, 0
  mov ds, ax
  mov dx, 0
  mov ah, 9
  int 21h
  mov ax, 4C00h
  int 21h
file_end:
)";

constexpr std::int64_t kHeaderSize = 0x20;
constexpr std::int64_t kEntry = 0x12;  // CS * 16 + IP

class MzParser : public ::testing::Test {
 protected:
  std::string Assembled(const std::string& name, const std::string& source) {
    WriteText(folder / (name + ".asm"), source);
    const std::string out = folder / name;
    std::string why;
    EXPECT_TRUE(Build({"nasm", "-f", "bin", "-o", out, folder / (name + ".asm")}, &why)) << why;
    return out;
  }

  std::vector<std::string> Offers(const std::string& file) {
    std::vector<std::string> titles;
    for (const std::string& line : cli.Ready("probe", file)) titles.push_back(Split(line, '\t')[0]);
    return titles;
  }

  TempFolder folder;
  Cli cli{folder};
};

TEST_F(MzParser, TheLoadModuleIs16BitCodeWithItsHeaderAndEntryPoint) {
  const std::string file = Assembled("hello.exe", kDosProgram);
  const std::int64_t imageSize = static_cast<std::int64_t>(ReadFile(file).size());

  const std::vector<std::string> probe = cli.Ready("probe", file);
  ASSERT_FALSE(probe.empty());
  const std::vector<std::string> offer = Split(probe[0], '\t');
  ASSERT_GE(offer.size(), 4u);
  EXPECT_EQ(offer[0], "MZ");
  EXPECT_EQ(Hex(offer[1]), 0x10000);
  EXPECT_EQ(offer[2], "16");
  EXPECT_NE(Hex(offer[3]).value_or(0) & 0x1000, 0) << "the base is editable";

  struct Row {
    std::int64_t base;
    std::int64_t header;  // where the header segment goes
  };
  // With room below the base the header lies just below it; at base 0 it
  // follows the load module and the memory the program asks for.
  const std::vector<Row> rows = {{0x10000, 0x10000 - kHeaderSize},
                                 {0x23450, 0x23450 - kHeaderSize},
                                 {0, (imageSize - kHeaderSize + 0x100 + 15) / 16 * 16}};
  for (const Row& row : rows) {
    SCOPED_TRACE(HexText(row.base));
    const std::vector<std::string> options{"--base", HexText(row.base)};
    const RunResult log = cli.Raw({"log", file, "--base", HexText(row.base)});
    EXPECT_EQ(log.status, 0) << log.out << log.err;
    EXPECT_EQ(log.out.find("MZ: "), std::string::npos) << log.out;

    const std::vector<Segment> segments = cli.Segments(file, options);
    ExpectNoOverlap(segments);
    const Segment* load = SegmentNamed(segments, "load");
    ASSERT_NE(load, nullptr);
    EXPECT_EQ(load->address, row.base);
    EXPECT_EQ(load->offset, kHeaderSize);
    EXPECT_EQ(load->fileSize, imageSize - kHeaderSize);
    EXPECT_EQ(load->code, "16");
    const Segment* alloc = SegmentNamed(segments, "alloc");
    ASSERT_NE(alloc, nullptr);
    EXPECT_EQ(alloc->address, load->address + load->size);
    EXPECT_EQ(alloc->size, 0x100);  // e_minalloc paragraphs
    EXPECT_EQ(alloc->fileSize, 0);
    const Segment* header = SegmentNamed(segments, "header");
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->address, row.header);
    EXPECT_EQ(header->offset, 0);
    EXPECT_EQ(header->code, "data");

    const std::multimap<std::string, std::int64_t> names = cli.Names(file, options);
    EXPECT_TRUE(HasName(names, "start", row.base + kEntry));

    const std::vector<ListingLine> listing = cli.Listing(file, options);
    const auto at = [&](std::int64_t address, const std::string& kind) {
      return std::find_if(listing.begin(), listing.end(), [&](const ListingLine& line) {
        return line.address == address && line.kind == kind;
      });
    };
    const auto entry = at(row.base + kEntry, "code");
    ASSERT_NE(entry, listing.end());
    EXPECT_EQ(entry->bytes, "B80000");  // mov ax, 0 (the relocated segment)
    const auto magic = at(row.header, "data");
    ASSERT_NE(magic, listing.end());
    EXPECT_EQ(magic->comment.rfind("; e_magic", 0), 0u) << magic->comment;
    // The relocation table: offset 0x13, segment 0, as one pair of words.
    const auto relocations = at(row.header + 0x1C, "data");
    ASSERT_NE(relocations, listing.end());
    EXPECT_EQ(relocations->bytes, "13000000");
  }
}

TEST_F(MzParser, BytesBehindTheImageAreAnOverlaySegment) {
  const std::string file = Assembled("overlay.exe", kDosProgram);
  std::vector<unsigned char> bytes = ReadFile(file);
  const std::int64_t imageSize = static_cast<std::int64_t>(bytes.size());
  bytes.resize(bytes.size() + 300, 0xCC);
  WriteFile(file, bytes);
  const std::vector<Segment> segments = cli.Segments(file);
  ExpectNoOverlap(segments);
  const Segment* overlay = SegmentNamed(segments, "overlay");
  ASSERT_NE(overlay, nullptr);
  EXPECT_EQ(overlay->offset, imageSize);
  EXPECT_EQ(overlay->fileSize, 300);
  EXPECT_EQ(SegmentNamed(segments, "load")->fileSize, imageSize - kHeaderSize);
}

TEST_F(MzParser, ComFilesAndPeStubsAreNotMzPrograms) {
  const std::string com = Assembled("tool.com", "org 0x100\n  mov ah, 4Ch\n  int 21h\n");
  std::vector<std::string> offers = Offers(com);
  EXPECT_EQ(std::count(offers.begin(), offers.end(), "MZ"), 0);
  ASSERT_FALSE(offers.empty());
  EXPECT_EQ(offers.front(), "Binary(internal)");
  const std::vector<std::string> log = cli.Ready("log", com);
  EXPECT_NE(std::find(log.begin(), log.end(), "Main parser: 'Binary(internal)'"), log.end());

  // An MZ header whose e_lfanew points to a PE signature.
  std::vector<unsigned char> stub(0x100, 0);
  stub[0] = 'M';
  stub[1] = 'Z';
  stub[8] = 4;  // header paragraphs
  stub[0x3C] = 0x80;
  stub[0x80] = 'P';
  stub[0x81] = 'E';
  WriteFile(folder / "stub.exe", stub);
  offers = Offers(folder / "stub.exe");
  EXPECT_EQ(std::count(offers.begin(), offers.end(), "MZ"), 0);
  // Without the signature the same bytes are an MZ program.
  stub[0x80] = 0;
  WriteFile(folder / "stub.exe", stub);
  offers = Offers(folder / "stub.exe");
  EXPECT_EQ(std::count(offers.begin(), offers.end(), "MZ"), 1);
}

TEST_F(MzParser, DamagedProgramsOpenWithoutCrashHangOrLuaError) {
  const std::vector<unsigned char> bytes = ReadFile(Assembled("damaged-source.exe", kDosProgram));
  std::mt19937 random(31);
  auto below = [&random](std::size_t limit) { return std::uniform_int_distribution<std::size_t>(0, limit - 1)(random); };
  int parsed = 0;
  for (int i = 0; i < 16; ++i) {
    std::vector<unsigned char> copy = bytes;
    if (i % 2 == 0) {
      copy.resize(below(bytes.size()));
    } else {
      // Any header word but the signature: sizes, counts, CS:IP, table offset.
      for (int flips = 1 + static_cast<int>(below(6)); flips > 0; --flips) {
        copy[2 + below(kHeaderSize - 2)] = static_cast<unsigned char>(below(256));
      }
    }
    SCOPED_TRACE(i);
    const std::string file = folder / "damaged.exe";
    WriteFile(file, copy);
    const RunResult result = cli.Raw({"log", file});
    EXPECT_EQ(result.signal, 0) << "crashed or hung";
    EXPECT_TRUE(result.status == 0 || result.status == 1) << result.status << "\n" << result.err;
    EXPECT_EQ(result.out.find("mz.lua:"), std::string::npos) << result.out;
    EXPECT_EQ(result.out.find("parsing stopped"), std::string::npos) << result.out;
    if (result.out.find("Main parser: 'MZ'") != std::string::npos) ++parsed;
  }
  EXPECT_GE(parsed, 8);
}

}  // namespace
}  // namespace kv::elf_test
