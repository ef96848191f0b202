// The code-section reader against well-formed and damaged ELF and PE images:
// code sections are found with their mode and bytes, every header field that
// points outside the file is refused or cut, and no damage makes it read
// outside the file.
#include "code_sections.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace kv::decode_test {
namespace {

using Image = std::vector<std::uint8_t>;

// Stores value little-endian, low byte first, in width bytes at offset; e.g. Put(image, 0x40,
// 0x00004550, 4) writes 50 45 00 00. Nothing checks bounds, so offset + width must lie inside the
// image.
void Put(Image& image, std::size_t offset, std::uint64_t value, int width) {
  for (int i = 0; i < width; ++i) image[offset + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
}

// An ELF image: the header, 16 code bytes at 0x40, 8 data bytes at 0x50, the
// section names at 0x58 and five section headers at 0x80 (null, .text,
// .data, .shstrtab, and an executable .bss without file bytes).
constexpr std::size_t kElfCode = 0x40;
// The names run from 0x58 for 28 bytes to 0x74, so the table at 0x80 follows them without overlap.
constexpr std::size_t kElfTable = 0x80;

// ELF64 section headers are 64 bytes and ELF32 ones 40, so ElfHeader(true, 5) = 0x80 + 5 * 64 =
// 0x1C0, the end of the table and of the image.
std::size_t ElfHeader(bool wide, int index) { return kElfTable + static_cast<std::size_t>(index) * (wide ? 64 : 40); }

// Writes the fields of section header index.
void PutElfSection(Image& image, bool wide, int index, std::uint32_t name, std::uint32_t type, std::uint64_t flags,
                   std::uint64_t offset, std::uint64_t size) {
  // Field places differ by class: flags at 8 (8 or 4 bytes), offset at 24 or 16, size at 32 or 20.
  const std::size_t h = ElfHeader(wide, index);
  Put(image, h, name, 4);
  Put(image, h + 4, type, 4);
  Put(image, h + 8, flags, wide ? 8 : 4);
  Put(image, h + (wide ? 24 : 16), offset, wide ? 8 : 4);
  Put(image, h + (wide ? 32 : 20), size, wide ? 8 : 4);
}

Image MakeElf(bool wide) {
  // The image ends exactly at the end of the last section header: 0x1C0 bytes for ELF64 and 0x148
  // for ELF32, so any larger offset or size in a case lies past the end.
  Image image(ElfHeader(wide, 5), 0);
  const std::uint8_t magic[] = {0x7F, 'E', 'L', 'F'};
  std::copy(std::begin(magic), std::end(magic), image.begin());
  // Class 2 is 64-bit and 1 is 32-bit; byte 5 = 1 marks little-endian, which the big-endian case
  // changes to 2.
  image[4] = wide ? 2 : 1;
  image[5] = 1;
  image[6] = 1;
  Put(image, 16, 3, 2);  // shared object
  // Machine 62 is x86-64 and 3 is i386; the other-machine case writes 40 here.
  Put(image, 18, wide ? 62 : 3, 2);
  Put(image, wide ? 40 : 32, kElfTable, wide ? 8 : 4);
  // Section header size, count 5 and the names index 3 follow the table offset; the damage cases
  // overwrite each of these fields.
  Put(image, wide ? 58 : 46, wide ? 64 : 40, 2);
  Put(image, wide ? 60 : 48, 5, 2);
  Put(image, wide ? 62 : 50, 3, 2);
  // Distinct bytes 0x90..0x9F make a section read from the wrong offset fail the byte comparison.
  for (std::size_t i = 0; i < 16; ++i) image[kElfCode + i] = static_cast<std::uint8_t>(0x90 + i);
  // Name offsets within this block: .text at 1, .data at 7, .shstrtab at 13, .bss at 23.
  const char names[] = "\0.text\0.data\0.shstrtab\0.bss";
  std::copy(std::begin(names), std::end(names), image.begin() + 0x58);
  // Type 1 with flags 6 (alloc and exec) is the one section each ELF case may return; .data has no
  // exec flag and .bss is NOBITS, so both stay out.
  PutElfSection(image, wide, 1, 1, 1, 6, kElfCode, 16);     // .text: alloc + exec
  PutElfSection(image, wide, 2, 7, 1, 3, 0x50, 8);          // .data: write + alloc
  PutElfSection(image, wide, 3, 13, 3, 0, 0x58, sizeof(names));
  PutElfSection(image, wide, 4, 23, 8, 6, 0x1000, 0x100);   // NOBITS
  return image;
}

// A PE image: the DOS header pointing at 0x40, the file header, an optional
// header of 0xF0 bytes, two section headers (.text: code, 0x10 bytes in a
// 0x200-byte raw block at 0x200; .rdata: data at 0x400), 0x600 bytes in all.
constexpr std::size_t kPeTable = 0x40 + 24 + 0xF0;

// The header at 0x40 is followed by the 24-byte file header and the 0xF0-byte optional header, so
// the section table starts at kPeTable = 0x148.
Image MakePe(std::uint16_t machine) {
  Image image(0x600, 0);
  image[0] = 'M';
  image[1] = 'Z';
  Put(image, 0x3C, 0x40, 4);
  Put(image, 0x40, 0x00004550, 4);
  Put(image, 0x44, machine, 2);
  Put(image, 0x46, 2, 2);
  Put(image, 0x54, 0xF0, 2);
  // The optional-header magic is 0x20B for PE32+ and 0x10B for PE32, matched to the machine.
  Put(image, 0x58, machine == 0x8664 ? 0x20B : 0x10B, 2);
  const char* names[] = {".text", ".rdata"};
  // 0x60000020 marks code, execute and read; 0x40000040 marks initialized data and read, so .rdata
  // is never returned.
  const std::uint32_t flags[] = {0x60000020, 0x40000040};
  for (int i = 0; i < 2; ++i) {
    const std::size_t h = kPeTable + static_cast<std::size_t>(i) * 40;
    for (std::size_t k = 0; names[i][k] != 0; ++k) image[h + k] = static_cast<std::uint8_t>(names[i][k]);
    // .text's virtual size 0x10 is below its raw size 0x200, which is why the expected code is
    // 0x10 bytes.
    Put(image, h + 8, i == 0 ? 0x10 : 0x20, 4);        // virtual size
    Put(image, h + 12, 0x1000 * (i + 1), 4);           // virtual address
    Put(image, h + 16, 0x200, 4);                      // raw size
    Put(image, h + 20, 0x200 * (i + 1), 4);            // raw offset
    Put(image, h + 36, flags[i], 4);
  }
  // Only the .text block 0x200..0x3FF gets nonzero bytes; .rdata at 0x400 stays zero.
  for (std::size_t k = 0; k < 0x200; ++k) image[0x200 + k] = static_cast<std::uint8_t>(0xC0 + (k & 0x0F));
  return image;
}

// offset and size give the range of the image that the returned bytes must equal.
struct Expected {
  std::string name;
  int mode;
  std::size_t offset;
  std::size_t size;
};

// understood means the result's error should be empty; sections lists every section expected, in
// order.
struct Case {
  const char* what;
  std::function<Image()> make;
  bool understood;
  std::vector<Expected> sections;
};

// Takes the image by value, so each case damages its own fresh copy.
Image Changed(Image image, const std::function<void(Image&)>& change) {
  change(image);
  return image;
}

// Built once on first use; each make lambda builds its image only when the test runs it.
const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      {"ELF64 x86-64", [] { return MakeElf(true); }, true, {{".text", 64, kElfCode, 16}}},
      {"ELF32 i386", [] { return MakeElf(false); }, true, {{".text", 32, kElfCode, 16}}},
      {"section size past the end is cut",
       [] { return Changed(MakeElf(true), [](Image& i) { Put(i, ElfHeader(true, 1) + 32, 0x100000, 8); }); }, true,
       {{".text", 64, kElfCode, ElfHeader(true, 5) - kElfCode}}},
      {"section offset past the end is left out",
       [] { return Changed(MakeElf(true), [](Image& i) { Put(i, ElfHeader(true, 1) + 24, 0x100000, 8); }); }, true,
       {}},
      {"offset and size that wrap 64 bits are left out",
       [] {
         // 0xFFFFFFFFFFFFFFF0 + 0x20 wraps to 0x10 in 64 bits, an offset that would look inside
         // the file, yet the section must be left out.
         return Changed(MakeElf(true), [](Image& i) {
           Put(i, ElfHeader(true, 1) + 24, 0xFFFFFFFFFFFFFFF0ull, 8);
           Put(i, ElfHeader(true, 1) + 32, 0x20, 8);
         });
       },
       true, {}},
      {"huge size from a valid offset is cut",
       [] { return Changed(MakeElf(true), [](Image& i) { Put(i, ElfHeader(true, 1) + 32, ~0ull, 8); }); }, true,
       {{".text", 64, kElfCode, ElfHeader(true, 5) - kElfCode}}},
      {"section names index out of range leaves names empty",
       [] { return Changed(MakeElf(true), [](Image& i) { Put(i, 62, 77, 2); }); }, true, {{"", 64, kElfCode, 16}}},
      {"name offset beyond the names leaves the name empty",
       [] { return Changed(MakeElf(false), [](Image& i) { Put(i, ElfHeader(false, 1), 0x7FFFFFFF, 4); }); }, true,
       {{"", 32, kElfCode, 16}}},
      {"section table past the end",
       [] { return Changed(MakeElf(true), [](Image& i) { Put(i, 40, 0x100000, 8); }); }, false, {}},
      {"section table offset that wraps 64 bits",
       [] { return Changed(MakeElf(true), [](Image& i) { Put(i, 40, 0xFFFFFFFFFFFFFFC0ull, 8); }); }, false, {}},
      {"more section headers than the file holds",
       [] { return Changed(MakeElf(false), [](Image& i) { Put(i, 48, 0xFFFF, 2); }); }, false, {}},
      {"section header size too small",
       [] { return Changed(MakeElf(true), [](Image& i) { Put(i, 58, 8, 2); }); }, false, {}},
      {"no section headers", [] { return Changed(MakeElf(true), [](Image& i) { Put(i, 60, 0, 2); }); }, false, {}},
      {"ELF of another machine", [] { return Changed(MakeElf(true), [](Image& i) { Put(i, 18, 40, 2); }); }, false,
       {}},
      {"big-endian ELF", [] { return Changed(MakeElf(true), [](Image& i) { i[5] = 2; }); }, false, {}},
      {"ELF cut inside its header", [] { return Changed(MakeElf(true), [](Image& i) { i.resize(30); }); }, false,
       {}},
      {"PE32+ x86-64: code cut to its virtual size", [] { return MakePe(0x8664); }, true, {{".text", 64, 0x200, 0x10}}},
      {"PE32 i386", [] { return MakePe(0x14C); }, true, {{".text", 32, 0x200, 0x10}}},
      {"PE: executable section without the code flag",
       [] { return Changed(MakePe(0x8664), [](Image& i) { Put(i, kPeTable + 36, 0x20000000, 4); }); }, true,
       {{".text", 64, 0x200, 0x10}}},
      {"PE: virtual size 0 takes the raw size",
       [] { return Changed(MakePe(0x8664), [](Image& i) { Put(i, kPeTable + 8, 0, 4); }); }, true,
       {{".text", 64, 0x200, 0x200}}},
      {"PE: raw data past the end is left out",
       [] { return Changed(MakePe(0x8664), [](Image& i) { Put(i, kPeTable + 20, 0xFFFFFFF0, 4); }); }, true, {}},
      {"PE: raw data running past the end is cut",
       [] {
         // With the virtual size 0 the raw size 0x200 counts, and 0x600 - 0x5F8 leaves 8 bytes.
         return Changed(MakePe(0x8664), [](Image& i) {
           Put(i, kPeTable + 8, 0, 4);
           Put(i, kPeTable + 20, 0x5F8, 4);
         });
       },
       true, {{".text", 64, 0x5F8, 8}}},
      {"PE: header offset past the end", [] { return Changed(MakePe(0x8664), [](Image& i) { Put(i, 0x3C, 0xFFFFFFF0, 4); }); },
       false, {}},
      {"PE: section table past the end",
       [] { return Changed(MakePe(0x8664), [](Image& i) { Put(i, 0x46, 0xFFFF, 2); }); }, false, {}},
      {"PE: optional header size past the end",
       [] { return Changed(MakePe(0x8664), [](Image& i) { Put(i, 0x54, 0xFFFF, 2); }); }, false, {}},
      {"PE of another machine", [] { return MakePe(0xAA64); }, false, {}},
      {"PE without its signature", [] { return Changed(MakePe(0x8664), [](Image& i) { i[0x41] = 'X'; }); }, false,
       {}},
      {"neither format", [] { return Image{'#', '!', '/', 'b', 'i', 'n'}; }, false, {}},
      {"empty file", [] { return Image{}; }, false, {}},
  };
  return cases;
}

TEST(CodeSections, FindsCodeSectionsAndRefusesDamagedHeaders) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.what);
    const Image image = c.make();
    const CodeSections result = ParseCodeSections(image);
    // Streaming the error shows the reader's reason when a case is wrongly refused.
    EXPECT_EQ(result.error.empty(), c.understood) << result.error;
    // A fatal assert here stops the index loop from reading past either vector.
    ASSERT_EQ(result.sections.size(), c.sections.size());
    for (std::size_t k = 0; k < c.sections.size(); ++k) {
      const CodeSection& got = result.sections[k];
      const Expected& want = c.sections[k];
      EXPECT_EQ(got.name, want.name);
      EXPECT_EQ(got.mode, want.mode);
      EXPECT_EQ(got.fileOffset, want.offset);
      // The size is asserted before std::equal so that the comparison reads only want.size bytes
      // of the image from want.offset.
      ASSERT_EQ(got.bytes.size(), want.size);
      EXPECT_TRUE(std::equal(got.bytes.begin(), got.bytes.end(), image.begin() + static_cast<std::ptrdiff_t>(want.offset)));
    }
  }
}

// Random damage to the headers: whatever the reader returns lies inside the
// file and equals the file's bytes there.
TEST(CodeSections, RandomDamageNeverReadsOutsideTheFile) {
  // A fixed seed makes every run damage the images the same way.
  std::mt19937 random(11);
  const Image originals[] = {MakeElf(true), MakeElf(false), MakePe(0x8664), MakePe(0x14C)};
  long sections = 0;
  for (int round = 0; round < 20000; ++round) {
    Image image = originals[round % 4];
    // Each round makes one to four byte changes.
    const int changes = 1 + static_cast<int>(random() % 4);
    for (int k = 0; k < changes; ++k) {
      // Mostly header bytes, where the offsets and sizes are.
      const std::size_t at = random() % std::min<std::size_t>(image.size(), 0x1C0);
      // One write in three is 0xFF, which pushes offsets, sizes and counts toward their largest
      // values.
      image[at] = static_cast<std::uint8_t>(random() % 3 == 0 ? 0xFF : random());
    }
    // One round in eight also truncates the image to a random shorter length, possibly zero.
    if (random() % 8 == 0) image.resize(random() % image.size());
    const CodeSections result = ParseCodeSections(image);
    for (const CodeSection& section : result.sections) {
      ++sections;
      ASSERT_FALSE(section.bytes.empty());
      ASSERT_LE(section.fileOffset, image.size());
      // The assertion above keeps image.size() - fileOffset from wrapping.
      ASSERT_LE(section.bytes.size(), image.size() - section.fileOffset);
      ASSERT_TRUE(std::equal(section.bytes.begin(), section.bytes.end(),
                             image.begin() + static_cast<std::ptrdiff_t>(section.fileOffset)));
      ASSERT_TRUE(section.mode == 32 || section.mode == 64);
    }
  }
  // Over 20000 rounds, more than 1000 returned sections show that the checks in the loop ran on
  // many images, not just that the reader refused everything.
  EXPECT_GT(sections, 1000);  // the damage left many images readable
}

TEST(CodeSections, UnreadableFileGivesItsPath) {
  // A directory that does not exist makes the read fail; the error must name the path.
  const CodeSections result = ReadCodeSections("/nonexistent/korvane/file.so");
  EXPECT_TRUE(result.sections.empty());
  EXPECT_NE(result.error.find("/nonexistent/korvane/file.so"), std::string::npos) << result.error;
}

}  // namespace
}  // namespace kv::decode_test
