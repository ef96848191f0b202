// Random checks of the line kinds: every address of a region lies in the line
// that LineStartOf names for it (over random code and every fixed kind), and
// the colouring of any text stays inside the text and the palette.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "line_test_support.h"
#include "listing/diza_bodyline_code.h"
#include "listing/diza_bodyline_data.h"

namespace kv::testing_listing {
namespace {

// The tests place every segment at this address; each region drawn below stays inside its segment,
// so CheckHolds can also require lines to end inside the region.
constexpr Address kBase = 0x40000;

// Each byte is the low eight bits of one draw, so a fixed seed gives the same bytes on every run.
std::vector<std::uint8_t> RandomBytes(std::mt19937& random, std::size_t count) {
  std::vector<std::uint8_t> bytes(count);
  for (std::uint8_t& b : bytes) b = static_cast<std::uint8_t>(random());
  return bytes;
}

// s <= a < s + length(s), and the line of s starts at s.
void CheckHolds(BDizaBodyLine& line, Address a, Address regionStart, Address regionEnd) {
  // The start must lie between the region start and a. The line is then moved there so that
  // LineLength measures that line and not whatever address the object held before.
  const Address s = line.LineStartOf(a);
  ASSERT_GE(s, regionStart) << a;
  ASSERT_LE(s, a);
  line.SetAddress(s);
  const std::int32_t length = line.LineLength();
  ASSERT_GT(length, 0) << a;
  ASSERT_LT(a, s + length) << "address " << a << " line " << s << " length " << length;
  ASSERT_LE(s + length, regionEnd);
  // A start must map to itself; otherwise two addresses of one line could name different starts.
  ASSERT_EQ(line.LineStartOf(s), s);
  // Text is built only to run the formatter on every line found; its output is not checked here.
  line.MakeText();
}

TEST(LineRandom, EveryCodeAddressLiesInItsInstruction) {
  std::mt19937 random(20261213);
  // Each decoder width gets its own random bytes, document and segment, all given the same mode.
  for (const std::int32_t mode : {16, 32, 64}) {
    const std::vector<std::uint8_t> bytes = RandomBytes(random, 4096);
    LineDocument document(bytes, mode);
    ASSERT_TRUE(document->AddSegment(mode, kBase, 0, 4096, 0));
    for (int round = 0; round < 40; ++round) {
      // Start is at most kBase+2047 and end at most start+2048, so each region is non-empty and
      // ends no later than kBase+4095, inside the 4096-byte segment.
      const Address start = kBase + static_cast<Address>(random() % 2048);
      const Address end = start + 1 + static_cast<Address>(random() % 2048);
      auto line = MakeDizaBodyLine(&document.Doc(), Diza{start, DizaCodeRecord(mode)}, end);
      for (int probe = 0; probe < 25; ++probe) {
        const Address a = start + static_cast<Address>(random() % static_cast<std::uint32_t>(end - start));
        // The trace names mode and region, because a failure inside CheckHolds would not show
        // which region it came from.
        SCOPED_TRACE(::testing::Message() << "mode " << mode << " region " << start << ".." << end);
        CheckHolds(*line, a, start, end);
      }
    }
  }
}

TEST(LineRandom, EveryAddressOfFixedKindsLiesInItsLine) {
  std::mt19937 random(7);
  const std::vector<std::uint8_t> bytes = RandomBytes(random, 8192);
  // Code size 0 opens the file as data with no decoder, so only the fixed kinds are drawn below.
  LineDocument document(bytes, 0);
  ASSERT_TRUE(document->AddSegment(0, kBase, 0, 8192, 0));
  for (int round = 0; round < 300; ++round) {
    std::uint32_t attributes = 0;
    switch (random() % 5) {
      case 0: attributes = kDizaDumpRecord; break;
      case 1: attributes = DizaBytelineRecord(random() % 0x10000); break;
      case 2: attributes = DizaDataRecord(random() % 8, random() % 256, random() % 2 != 0) | (random() & 0x00780000); break;
      case 3: attributes = DizaAsciizRecord(random() % 0x10000, random() % 16); break;
      default: attributes = DizaUnicodeRecord(random() % 0x10000); break;
    }
    // Every other round, a dump record with no byte count of its own sets the document option to
    // 4..256 bytes (4 + 0..252). The document is shared, so later dump rounds keep the last value
    // set.
    if (DizaKind(attributes) == kDizaDump && (attributes & kDizaBytesPerLine) == 0 && round % 2 == 0) {
      ASSERT_TRUE(document->GetOptions().File.DumpLineBytes.Set(4 + static_cast<std::int32_t>(random() % 253)));
    }
    // Start is at most kBase+4095 and end at most start+4096, so regions stay inside the 8192-byte
    // segment.
    const Address start = kBase + static_cast<Address>(random() % 4096);
    const Address end = start + 1 + static_cast<Address>(random() % 4096);
    auto line = MakeDizaBodyLine(&document.Doc(), Diza{start, attributes}, end);
    ASSERT_NE(line, nullptr) << std::hex << attributes;
    for (int probe = 0; probe < 10; ++probe) {
      const Address a = start + static_cast<Address>(random() % static_cast<std::uint32_t>(end - start));
      SCOPED_TRACE(::testing::Message() << std::hex << attributes << " region " << start << ".." << end);
      CheckHolds(*line, a, start, end);
    }
  }
}

TEST(LineRandom, ColouringStaysInsideTextAndPalette) {
  // The last element is the terminating null, which the draw below leaves out by subtracting one
  // from the size.
  static constexpr char16_t kAlphabet[] = u" ,-+]*[:;.0123456789abcdefsxyzABCDEFQ?_@~'`$&\\\x7F\u00E9\uFFFD";
  const std::u16string tokens[] = {u"eax", u"st(0)", u"es:", u"rep ", u"lock ", u"[", u"]", u"d,", u"spl", u"0F000:"};
  std::mt19937 random(99);
  const std::uint8_t allowed[] = {kBodyColorText,   kBodyColorMnemonic, kBodyColorRegister,
                                  kBodyColorNumber, kBodyColorMemory,   kBodyColorName};
  for (int round = 0; round < 20000; ++round) {
    std::u16string text;
    // From 0 to 11 parts, so the empty text is also tried.
    const int parts = static_cast<int>(random() % 12);
    for (int i = 0; i < parts; ++i) {
      // One part in three is a whole token and the rest are single characters, which makes tokens
      // appear cut, glued or repeated.
      if (random() % 3 == 0) {
        text += tokens[random() % std::size(tokens)];
      } else {
        text.push_back(kAlphabet[random() % (std::size(kAlphabet) - 1)]);
      }
    }
    // One guard byte on each side catches a write outside the text.
    std::vector<std::uint8_t> out(text.size() + 2, 0xEE);
    // The three calls share one buffer, so the guards catch a stray write from any of them; the
    // values checked below are those left after the last call.
    ColorCodeText(text, out.data() + 1);
    ColorDataText(text, out.data() + 1);
    ColorCodeText(text, out.data() + 1);
    ASSERT_EQ(out.front(), 0xEE);
    ASSERT_EQ(out.back(), 0xEE);
    for (std::size_t i = 1; i + 1 < out.size(); ++i) {
      ASSERT_NE(std::find(std::begin(allowed), std::end(allowed), out[i]), std::end(allowed))
          << StringW(text).ToUtf8();
    }
  }
}

}  // namespace
}  // namespace kv::testing_listing
