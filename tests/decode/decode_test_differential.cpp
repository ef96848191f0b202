// Differential test against an independent decoder (Zydis, used by tests
// only): over instructions made only of opcodes that our maps cover, in 16-,
// 32- and 64-bit code, every instruction that both decoders accept must have
// the same length and the same mnemonic.
//
// Mnemonics are compared after a small table of names that differ only in
// spelling (jc/jb, retn/ret, ...). Where our decoder deliberately differs from
// the architecture, the difference is a named exception: it is counted and
// printed, never silently dropped; any other difference fails the test with
// its bytes. Instructions that only one side accepts are counted per side.
#include <Zydis/Zydis.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <random>
#include <set>
#include <tuple>
#include <string>
#include <string_view>
#include <vector>

#include "decode/opcode_maps.h"
#include "decode/simd_rows.h"
#include "decode_test_support.h"

namespace kv {
namespace {

using decode_test::MnemonicOf;

// Names that differ only in spelling: ours -> the library's.
const std::map<std::string_view, std::string_view> kSpelling = {
    {"retn", "ret"},     {"retf", "ret"},    {"jmps", "jmp"},     {"jmpf", "jmp"},
    {"callf", "call"},   {"#ICE1", "int1"},  {"setalc", "salc"},  {"sal", "shl"},
    {"xlatb", "xlat"},   {"fneni", "feni8087_nop"}, {"fndisi", "fdisi8087_nop"},
    // The library spells these two 3DNow! names without their r.
    {"pfrcpit1", "pfcpit1"}, {"pfrsqrt", "pfsqrt"},
};

// Condition suffixes that the library spells otherwise (jc -> jb, ...).
std::string SpellCondition(std::string name) {
  static const std::map<std::string_view, std::string_view> kConditions = {
      {"c", "b"}, {"nc", "nb"}, {"a", "nbe"}, {"ge", "nl"}, {"g", "nle"}};
  for (std::string_view stem : {"cmov", "set", "j"}) {
    if (name.rfind(stem, 0) != 0) continue;
    const auto it = kConditions.find(std::string_view(name).substr(stem.size()));
    if (it != kConditions.end()) return std::string(stem) + std::string(it->second);
  }
  return name;
}

std::string OurSpelling(const DECODE_DATA& r) {
  std::string name = MnemonicOf(r);
  if (name == "int" && r.opcode == 0xCC && r.map == kMapOneByte) return "int3";
  const auto it = kSpelling.find(name);
  if (it != kSpelling.end()) return std::string(it->second);
  return SpellCondition(name);
}

// The deliberate differences, by name.
enum class Exception {
  kNopRun,             // 90 absorbs the 90 bytes after it
  kInt3Run,            // CC absorbs the CC bytes after it
  kWaitMerged,         // 9B merged into the x87 instruction of a WAIT pair
  kX87Alias,           // fstp1, fxch4, fcom2, ... (aliases of the x87 register forms)
  kRexMakes90Xchg,     // any REX byte turns 90 into xchg
  kLockedCr8,          // F0 0F 20/22 reaches cr8 outside 64-bit code
  kOnePrefetch,        // 0F 0D is one prefetch entry for every ModRM
  kRexWSaveForms,      // fxsave/xsave/... with REX.W keep their names (the library adds 64)
  kPushfWith66,        // 66 selects pushf/popf in 64-bit code even with REX.W
  kCount,
};
const char* const kExceptionNames[] = {
    "nop run absorbed",       "int3 run absorbed",
    "WAIT merged into x87",   "x87 register-form alias",
    "REX 90 is xchg",
    "lock selects cr8",
    "0F 0D is one prefetch entry",
    "REX.W save/restore forms keep their names",
    "66 selects pushf/popf even with REX.W",
};

bool IsX87Alias(std::string_view name) {
  for (std::string_view alias : {"fstp1", "fstp8", "fstp9", "fxch4", "fxch7", "fcom2", "fcomp3", "fcomp5"}) {
    if (name == alias) return true;
  }
  return false;
}

// Which named exception explains a difference, or kCount for none.
Exception Explain(const DECODE_DATA& ours, const ZydisDecodedInstruction& theirs) {
  const std::string name = MnemonicOf(ours);
  const bool longer = ours.length > theirs.length;
  if (name == "nop" && ours.opcode == 0x90 && ours.map == kMapOneByte && longer) return Exception::kNopRun;
  if (ours.bytes[0] == 0xCC && longer) return Exception::kInt3Run;
  if (ours.prefixFlags & kPrefixFlagWait) return Exception::kWaitMerged;
  if (IsX87Alias(name)) return Exception::kX87Alias;
  if (name == "xchg" && ours.opcode == 0x90 && ours.rex != 0) return Exception::kRexMakes90Xchg;
  if (ours.map == kMap0F && (ours.opcode == 0x20 || ours.opcode == 0x22) &&
      (theirs.attributes & ZYDIS_ATTRIB_HAS_LOCK)) {
    return Exception::kLockedCr8;
  }
  if (name == "prefetch") return Exception::kOnePrefetch;
  if (ours.rex & 8) {
    for (std::string_view save : {"fxsave", "fxrstor", "xsave", "xrstor", "xsaveopt", "xsavec", "xsaves", "xrstors"}) {
      if (name == save) return Exception::kRexWSaveForms;
    }
  }
  if ((name == "pushf" || name == "popf") && (ours.rex & 8)) return Exception::kPushfWith66;
  return Exception::kCount;
}

class Oracle {
 public:
  explicit Oracle(int mode) {
    const ZydisMachineMode machine = mode == 64   ? ZYDIS_MACHINE_MODE_LONG_64
                                     : mode == 32 ? ZYDIS_MACHINE_MODE_LEGACY_32
                                                  : ZYDIS_MACHINE_MODE_LEGACY_16;
    const ZydisStackWidth stack = mode == 64   ? ZYDIS_STACK_WIDTH_64
                                  : mode == 32 ? ZYDIS_STACK_WIDTH_32
                                               : ZYDIS_STACK_WIDTH_16;
    ZydisDecoderInit(&decoder_, machine, stack);
    // Our maps give near branches an operand size of 2 with 66 in 64-bit code
    // (the Jz rule), as AMD processors do.
    ZydisDecoderEnableMode(&decoder_, ZYDIS_DECODER_MODE_AMD_BRANCHES, ZYAN_TRUE);
    // Our maps keep 0F 1A-1C as the hint nops they were before MPX and cldemote.
    ZydisDecoderEnableMode(&decoder_, ZYDIS_DECODER_MODE_MPX, ZYAN_FALSE);
    ZydisDecoderEnableMode(&decoder_, ZYDIS_DECODER_MODE_CLDEMOTE, ZYAN_FALSE);
  }
  bool Decode(const std::uint8_t* bytes, ZydisDecodedInstruction* out) const {
    return ZYAN_SUCCESS(ZydisDecoderDecodeInstruction(&decoder_, nullptr, bytes, 32, out));
  }

 private:
  ZydisDecoder decoder_;
};

std::string HexText(const std::uint8_t* bytes, int count) {
  std::string text;
  char part[4];
  for (int i = 0; i < count; ++i) {
    std::snprintf(part, sizeof(part), "%02X ", bytes[i]);
    text += part;
  }
  return text;
}

class Comparison {
 public:
  explicit Comparison(int mode) : mode_(mode), oracle_(mode) {}

  // Decodes bytes (32 readable) with both and compares.
  void Check(const std::uint8_t* bytes) {
    DECODE_DATA ours;
    DecodeIa32(ours, mode_, 0x10000, bytes, kStartupDecodeOptions);
    ZydisDecodedInstruction theirs;
    const bool ours_ok = ours.error == 0 && EntryMnemonic(ours.entry) != 0 &&
                         EntryMnemonic(ours.entry) != kMnemonic3DNow;
    const bool theirs_ok = oracle_.Decode(bytes, &theirs);
    if (!ours_ok || !theirs_ok) {
      ++(ours_ok ? only_ours_ : theirs_ok ? only_theirs_ : neither_);
      if (ours_ok && only_ours_examples_.size() < 8) only_ours_examples_.push_back(HexText(bytes, ours.length));
      return;
    }
    ++both_;
    const std::string their_name = ZydisMnemonicGetString(theirs.mnemonic);
    const std::string our_name = OurSpelling(ours);
    if (ours.length == theirs.length && our_name == their_name) {
      ++agree_;
      if (opcode::EntryIsSimdRow(ours.entry)) ++vector_agree_;
      return;
    }
    const Exception reason = Explain(ours, theirs);
    if (reason != Exception::kCount) {
      ++exceptions_[static_cast<int>(reason)];
      return;
    }
    ++unexplained_;
    // One example per kind of difference.
    const std::string kind = "ours " + MnemonicOf(ours) + (ours.length == theirs.length ? "" : " (length)") +
                             ", library " + their_name;
    auto& failure = failures_[kind];
    if (failure.first++ == 0) {
      failure.second = HexText(bytes, 15) + " lengths " + std::to_string(ours.length) + "/" +
                       std::to_string(theirs.length);
    }
  }

  void Report(const char* what) const {
    std::printf("[%s, %d-bit] both accept %ld: agree %ld (of vector rows %ld), unexplained %ld; "
                "only ours %ld, only library %ld, neither %ld\n",
                what, mode_, both_, agree_, vector_agree_, unexplained_, only_ours_, only_theirs_, neither_);
    for (int i = 0; i < static_cast<int>(Exception::kCount); ++i) {
      if (exceptions_[i] != 0) std::printf("    named exception \"%s\": %ld\n", kExceptionNames[i], exceptions_[i]);
    }
    for (const std::string& example : only_ours_examples_) std::printf("    only ours: %s\n", example.c_str());
    int shown = 0;
    for (const auto& [kind, failure] : failures_) {
      if (shown++ < 40) std::printf("    DIFFERENT: %s (%ld), e.g. %s\n", kind.c_str(), failure.first, failure.second.c_str());
    }
  }

  long both() const { return both_; }
  long vector_agree() const { return vector_agree_; }
  long agree() const { return agree_; }
  long unexplained() const { return unexplained_; }

 private:
  int mode_;
  Oracle oracle_;
  long vector_agree_ = 0;
  long both_ = 0, agree_ = 0, unexplained_ = 0, only_ours_ = 0, only_theirs_ = 0, neither_ = 0;
  long exceptions_[static_cast<int>(Exception::kCount)] = {};
  std::vector<std::string> only_ours_examples_;
  std::map<std::string, std::pair<long, std::string>> failures_;
};

// The opcodes of the one-byte and two-byte maps: every one-byte opcode but the
// prefixes and the escape, and every two-byte opcode that does not lead to the
// vector rows (those have a test of their own below).
std::vector<std::vector<std::uint8_t>> CoveredOpcodes() {
  std::vector<std::vector<std::uint8_t>> opcodes;
  const std::vector<int> prefixes = {0x0F, 0x26, 0x2E, 0x36, 0x3E, 0x64, 0x65, 0x66, 0x67, 0xF0, 0xF2, 0xF3};
  for (int op = 0; op < 256; ++op) {
    if (std::find(prefixes.begin(), prefixes.end(), op) == prefixes.end()) {
      opcodes.push_back({static_cast<std::uint8_t>(op)});
    }
    const std::uint32_t mnemonic = EntryMnemonic(opcode::kTwoByteMap[op]);
    if (mnemonic < kCodeSseMap) opcodes.push_back({0x0F, static_cast<std::uint8_t>(op)});
  }
  return opcodes;
}

constexpr int kModes[] = {16, 32, 64};

TEST(DecodeDifferential, EveryCoveredOpcodeWithEveryModrm) {
  const auto opcodes = CoveredOpcodes();
  std::mt19937 random(7);
  // Prefix sets; in 64-bit code each also runs with a REX byte.
  const std::vector<std::vector<std::uint8_t>> prefix_sets = {{}, {0x66}, {0x67}, {0xF3}, {0x2E, 0x66, 0x67}};
  for (int mode : kModes) {
    Comparison comparison(mode);
    for (const auto& prefixes : prefix_sets) {
      for (int rex = 0; rex < (mode == 64 ? 3 : 1); ++rex) {
        for (const auto& opcode : opcodes) {
          for (int modrm = 0; modrm < 256; ++modrm) {
            std::uint8_t bytes[32];
            int n = 0;
            for (std::uint8_t p : prefixes) bytes[n++] = p;
            if (rex == 1) bytes[n++] = 0x48;
            if (rex == 2) bytes[n++] = static_cast<std::uint8_t>(0x40 | (random() & 0xF));
            for (std::uint8_t b : opcode) bytes[n++] = b;
            bytes[n++] = static_cast<std::uint8_t>(modrm);
            while (n < 32) bytes[n++] = static_cast<std::uint8_t>(random());
            comparison.Check(bytes);
          }
        }
      }
    }
    comparison.Report("exhaustive");
    EXPECT_EQ(comparison.unexplained(), 0) << mode << "-bit";
    EXPECT_GT(comparison.agree(), comparison.both() * 9 / 10) << mode << "-bit";
  }
}

TEST(DecodeDifferential, RandomInstructionStreams) {
  const auto opcodes = CoveredOpcodes();
  const std::uint8_t legacy[] = {0x66, 0x67, 0xF2, 0xF3, 0xF0, 0x26, 0x2E, 0x36, 0x3E, 0x64, 0x65};
  for (int mode : kModes) {
    std::mt19937 random(1000 + mode);
    Comparison comparison(mode);
    // A stream of instructions, each of random prefixes, a covered opcode and
    // random bytes; it is walked by our lengths and every step compared.
    std::vector<std::uint8_t> stream;
    for (int i = 0; i < 200000; ++i) {
      const unsigned draw = random();
      for (unsigned k = 0; k < (draw & 3) && (draw & 0x30) == 0; ++k) stream.push_back(legacy[random() % sizeof(legacy)]);
      if (mode == 64 && (draw & 0x300) == 0) stream.push_back(static_cast<std::uint8_t>(0x40 | (random() & 0xF)));
      const auto& opcode = opcodes[random() % opcodes.size()];
      stream.insert(stream.end(), opcode.begin(), opcode.end());
      const int tail = 1 + static_cast<int>(random() % 10);
      for (int k = 0; k < tail; ++k) stream.push_back(static_cast<std::uint8_t>(random()));
    }
    stream.resize(stream.size() + 32, 0);
    DECODE_DATA ours;
    for (std::size_t at = 0; at + 32 < stream.size();) {
      comparison.Check(stream.data() + at);
      at += static_cast<std::size_t>(DecodeIa32(ours, mode, 0, stream.data() + at, kStartupDecodeOptions));
    }
    comparison.Report("random stream");
    EXPECT_EQ(comparison.unexplained(), 0) << mode << "-bit";
    EXPECT_GT(comparison.both(), 100000) << mode << "-bit";
  }
}

// One instruction of a vector row in the encoding of one of its families:
// the fields the row names (prefix, W, length, ModRM.mod/reg/rm) as the row
// wants them, every other field (register extensions, vvvv, opmask, zeroing,
// broadcast, the ModRM and what follows) random.
void AppendVectorInstruction(std::vector<std::uint8_t>& out, const opcode::SimdRow& row, int mode,
                             std::mt19937& random) {
  const auto byte = [&] { return static_cast<std::uint8_t>(random()); };
  int family = 0;
  for (int f = 0; f < opcode::kFamilyCount; ++f) {
    if (row.families & (1u << f)) {
      family = f;
      if (random() & 1) break;
    }
  }
  int pp = 0;
  while (!(row.prefixes & (1u << pp))) ++pp;
  const int w = row.w != 0 ? row.w - 1 : static_cast<int>(random() & 1);
  const int length = row.l != 0 ? row.l - 1 : static_cast<int>(random() % (family == opcode::kFamilyEvex ? 3 : 2));
  // Outside 64-bit code the inverted R and X bits must be 1 (else les/lds/bound),
  // and so must the high bit of vvvv.
  const std::uint8_t rxb = mode == 64 ? static_cast<std::uint8_t>(byte() & 0xE0) | (random() % 4 == 0 ? 0 : 0xE0) : 0xE0;
  const std::uint8_t vvvv = mode == 64 && random() % 4 == 0 ? static_cast<std::uint8_t>(byte() & 0x78) : 0x78;
  switch (family) {
    case opcode::kFamilyLegacy: {
      static constexpr std::uint8_t kPrefixes[] = {0, 0x66, 0xF3, 0xF2};
      if (pp != 0) out.push_back(kPrefixes[pp]);
      if (mode == 64 && (w || (random() & 1))) out.push_back(static_cast<std::uint8_t>(0x40 | (w << 3) | (random() & 7)));
      out.push_back(0x0F);
      if (row.map == 2) out.push_back(0x38);
      if (row.map == 3) out.push_back(0x3A);
      break;
    }
    case opcode::kFamilyVex:
      out.push_back(0xC4);
      out.push_back(static_cast<std::uint8_t>(rxb | row.map));
      out.push_back(static_cast<std::uint8_t>((w << 7) | vvvv | (length << 2) | pp));
      break;
    case opcode::kFamilyEvex:
      out.push_back(0x62);
      out.push_back(static_cast<std::uint8_t>(rxb | (mode == 64 ? byte() & 0x10 : 0x10) | row.map));
      out.push_back(static_cast<std::uint8_t>((w << 7) | vvvv | 0x04 | pp));
      out.push_back(static_cast<std::uint8_t>((byte() & 0x97) | 0x08 | (length << 5)));
      break;
    default:  // XOP
      out.push_back(0x8F);
      out.push_back(static_cast<std::uint8_t>(rxb | (row.map + 4)));
      out.push_back(static_cast<std::uint8_t>((w << 7) | vvvv | (length << 2) | pp));
      break;
  }
  out.push_back(row.opcode);
  std::uint8_t modrm = byte();
  if (row.mod == 1 && (modrm >> 6) == 3) modrm &= 0x3F;
  if (row.mod == 2) modrm |= 0xC0;
  if (row.reg != 0) modrm = static_cast<std::uint8_t>((modrm & 0xC7) | ((row.reg - 1) << 3));
  if (row.rm != 0) modrm = static_cast<std::uint8_t>((modrm & 0xF8) | (row.rm - 1));
  out.push_back(modrm);
}

TEST(DecodeDifferential, RandomVectorInstructionStreams) {
  ASSERT_GT(opcode::kSimdRowTableCount, 900);
  for (int mode : {32, 64}) {
    std::mt19937 random(3000 + mode);
    Comparison comparison(mode);
    std::vector<std::uint8_t> stream;
    for (int i = 0; i < 200000; ++i) {
      AppendVectorInstruction(stream, opcode::kSimdRowTable[random() % opcode::kSimdRowTableCount], mode, random);
      const int tail = 1 + static_cast<int>(random() % 10);
      for (int k = 0; k < tail; ++k) stream.push_back(static_cast<std::uint8_t>(random()));
    }
    stream.resize(stream.size() + 32, 0);
    DECODE_DATA ours;
    for (std::size_t at = 0; at + 32 < stream.size();) {
      comparison.Check(stream.data() + at);
      at += static_cast<std::size_t>(DecodeIa32(ours, mode, 0, stream.data() + at, kStartupDecodeOptions));
    }
    comparison.Report("random vector stream");
    EXPECT_EQ(comparison.unexplained(), 0) << mode << "-bit";
    EXPECT_GT(comparison.vector_agree(), 50000) << mode << "-bit";  // the rest are forms the library rejects
  }
}

}  // namespace
}  // namespace kv
