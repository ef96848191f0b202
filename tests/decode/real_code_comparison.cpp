// The walk over a code section with both decoders, and the figures.
#if __has_include(<Zydis/Zydis.h>)
#include "real_code_comparison.h"

#include <Zydis/Zydis.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string_view>

#include "decode/ia32_decode.h"
#include "decode/instruction_text.h"
#include "decode/names_table.h"
#include "decode_test_spelling.h"

namespace kv::decode_test {
namespace {

// Starts from the program's option word and clears the nop-run and int3-run bits, so each 90 or CC
// decodes as one instruction, as the library decodes it; with those bits set, every run would
// count as a length difference.
constexpr std::uint32_t kOptions =
    kStartupDecodeOptions & ~(kDecodeOptionAbsorbNops | kDecodeOptionAbsorbInt3);

// Bytes after the end of a section, so that a decode near the end may read
// its 25 bytes.
constexpr std::size_t kSlack = 32;

// Print indexes this array by Deliberate value, so the entries must stay in the enum's order; the
// static_assert below checks only the count, not the order.
const char* const kDeliberateNames[] = {
    "WAIT merged into x87",
    "x87 register-form alias",
    "REX 90 is xchg",
    "0F 0D is one prefetch entry",
    "REX.W save/restore forms keep their names",
    "66 selects pushf/popf even with REX.W",
    "REX followed by a prefix or REX",
};
static_assert(std::size(kDeliberateNames) == static_cast<std::size_t>(Deliberate::kCount));

// Exact match against our alias mnemonics; a name in this list is counted as kX87Alias whatever
// the library calls the instruction.
bool IsX87Alias(std::string_view name) {
  for (std::string_view alias : {"fstp1", "fstp8", "fstp9", "fxch4", "fxch7", "fcom2", "fcomp3", "fcomp5"}) {
    if (name == alias) return true;
  }
  return false;
}

// The eleven legacy prefix bytes: the six segment overrides, 66, 67, F0, F2 and F3.
bool IsLegacyPrefix(std::uint8_t byte) {
  for (std::uint8_t prefix : {0x26, 0x2E, 0x36, 0x3E, 0x64, 0x65, 0x66, 0x67, 0xF0, 0xF2, 0xF3}) {
    if (byte == prefix) return true;
  }
  return false;
}

// Which deliberate difference explains a disagreement, or kCount for none.
Deliberate Explain(const DECODE_DATA& ours, bool ours_ok, std::string_view their_name) {
  // The library ignores a REX byte that a prefix or another REX byte
  // follows; for us the byte after the REX is the opcode. Compilers never
  // emit such bytes: they are data inside code.
  if (ours.rex != 0 && ours.opcodeBytes != nullptr) {
    // The byte our decode took as the opcode, directly after the REX; a value of 40-4F is a second
    // REX byte. This runs before the ours_ok test, so it also explains positions our decode marks
    // invalid.
    const std::uint8_t next = *ours.opcodeBytes;
    if ((next & 0xF0) == 0x40 || IsLegacyPrefix(next)) return Deliberate::kRexNotLast;
  }
  // Apart from the REX case, a disagreement where our decode is invalid has no deliberate
  // explanation and is recorded.
  if (!ours_ok) return Deliberate::kCount;
  const std::string name = MnemonicName(EntryMnemonic(ours.entry));
  // A WAIT-merged decode is explained whatever its name, so this comes before any name test.
  if (ours.prefixFlags & kPrefixFlagWait) return Deliberate::kWaitMerged;
  if (IsX87Alias(name)) return Deliberate::kX87Alias;
  // Our decode gives xchg for the one-byte opcode 90 whenever any REX byte is present.
  if (name == "xchg" && ours.opcode == 0x90 && ours.map == kMapOneByte && ours.rex != 0) {
    return Deliberate::kRexMakes90Xchg;
  }
  if (name == "prefetch" && ours.map == kMap0F && ours.opcode == 0x0D) return Deliberate::kOnePrefetch;
  // REX.W is bit 3 of the REX byte. A save form is explained only when the library's name is ours
  // plus "64", for example fxsave against fxsave64.
  if (ours.rex & 8) {
    for (std::string_view save : {"fxsave", "fxrstor", "xsave", "xrstor"}) {
      if (name == save && their_name == std::string(save) + "64") return Deliberate::kRexWSaveForms;
    }
    // Under REX.W, any disagreement on our pushf or popf counts here.
    if (name == "pushf" || name == "popf") return Deliberate::kPushfWith66;
  }
  return Deliberate::kCount;
}

// For the bytes 0F 1F 44 this returns "0F 1F 44". Each part is at most a space, two digits and the
// terminator, which fits the four bytes of part.
std::string HexText(const std::uint8_t* bytes, std::size_t count) {
  std::string text;
  char part[4];
  for (std::size_t i = 0; i < count; ++i) {
    std::snprintf(part, sizeof(part), i == 0 ? "%02X" : " %02X", bytes[i]);
    text += part;
  }
  return text;
}

// Only decodes that pass this test get the register-name comparison.
bool HasVectorRegister(const DECODE_DATA& record) {
  for (const OPERAND_DATA& op : record.operands) {
    if (op.operandType != kOperandRegister) continue;
    const int kind = RegisterClass(op);
    if (kind == kRegisterMmx || kind == kRegisterSse || kind == kRegisterAvx || kind == kRegisterZmm ||
        kind == kRegisterMask) {
      return true;
    }
  }
  return false;
}

// The cast keeps negative char values out of isalnum, where they are undefined.
bool IsWordCharacter(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }

// The vector and mask register names of an instruction text, in order.
std::string VectorRegisters(std::string_view text) {
  // For "vaddps xmm1{k2}, xmm3, xmmword ptr [rax]" the result is "xmm1 k2 xmm3 ", with a trailing
  // space after each name.
  std::string names;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A name must start at a word boundary, so the "mm" inside "xmm1" or the "k" inside "mask" is
    // never taken.
    if (i > 0 && IsWordCharacter(text[i - 1])) continue;
    std::size_t stem = 0;
    for (std::string_view s : {"xmm", "ymm", "zmm", "mm", "k"}) {
      if (text.substr(i, s.size()) == s) {
        stem = s.size();
        break;
      }
    }
    std::size_t end = i + stem;
    while (stem != 0 && end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
    // A stem needs at least one digit and no word character after its digits. This drops
    // "xmmword", where no digit follows, and "kmovw", where 'm' follows the k.
    if (stem == 0 || end == i + stem || (end < text.size() && IsWordCharacter(text[end]))) continue;
    names.append(text.substr(i, end - i)).push_back(' ');
    // Set to the last digit, so the loop's increment moves past the whole name.
    i = end - 1;
  }
  return names;
}

// With no denominator the result is 100; for example, 3 of 4 gives 75.0.
double Percent(long part, long whole) { return whole == 0 ? 100.0 : 100.0 * static_cast<double>(part) / whole; }

}  // namespace

// One decoder per machine mode plus an Intel-syntax formatter. The class declares this type by
// name only, so the library's types stay in this file.
struct RealCodeComparison::Oracles {
  Oracles() {
    Init(&decoder32, ZYDIS_MACHINE_MODE_LEGACY_32, ZYDIS_STACK_WIDTH_32);
    Init(&decoder64, ZYDIS_MACHINE_MODE_LONG_64, ZYDIS_STACK_WIDTH_64);
    ZydisFormatterInit(&formatter, ZYDIS_FORMATTER_STYLE_INTEL);
  }
  static void Init(ZydisDecoder* decoder, ZydisMachineMode machine, ZydisStackWidth stack) {
    ZydisDecoderInit(decoder, machine, stack);
    // As in the random differential test: near branches with 66 follow the
    // AMD rule, and 0F 1A-1C stay the hint nops they were before MPX and
    // cldemote.
    ZydisDecoderEnableMode(decoder, ZYDIS_DECODER_MODE_AMD_BRANCHES, ZYAN_TRUE);
    ZydisDecoderEnableMode(decoder, ZYDIS_DECODER_MODE_MPX, ZYAN_FALSE);
    ZydisDecoderEnableMode(decoder, ZYDIS_DECODER_MODE_CLDEMOTE, ZYAN_FALSE);
  }
  // Any mode other than 64 selects the 32-bit decoder.
  const ZydisDecoder& For(int mode) const { return mode == 64 ? decoder64 : decoder32; }
  // Decodes again, this time with operands, and formats at address so that relative targets print
  // as absolute addresses. A failure yields a placeholder text instead of an error.
  std::string Text(int mode, const std::uint8_t* bytes, std::size_t count, std::uint64_t address) const {
    ZydisDecodedInstruction instruction;
    ZydisDecodedOperand operands[ZYDIS_MAX_OPERAND_COUNT];
    if (!ZYAN_SUCCESS(ZydisDecoderDecodeFull(&For(mode), bytes, count, &instruction, operands))) return "(rejected)";
    char text[256];
    if (!ZYAN_SUCCESS(ZydisFormatterFormatInstruction(&formatter, &instruction, operands,
                                                      instruction.operand_count_visible, text, sizeof(text),
                                                      address, ZYAN_NULL))) {
      return "(no text)";
    }
    return text;
  }

  ZydisDecoder decoder32;
  ZydisDecoder decoder64;
  ZydisFormatter formatter;
};

// Sums every counter, sections and bytes included, so the total after n sections reports all n of
// them.
void Tally::Add(const Tally& other) {
  instructions += other.instructions;
  sameLength += other.sameLength;
  sameMnemonic += other.sameMnemonic;
  for (int i = 0; i < static_cast<int>(Deliberate::kCount); ++i) deliberate[i] += other.deliberate[i];
  vectorChecked += other.vectorChecked;
  sameVectorRegisters += other.sameVectorRegisters;
  lengthDifferences += other.lengthDifferences;
  libraryRejects += other.libraryRejects;
  sections += other.sections;
  bytes += other.bytes;
}

// The denominator is the positions the library accepts; rejected positions are not part of it.
double Tally::LengthAgreement() const { return Percent(sameLength, instructions); }
double Tally::MnemonicAgreement() const { return Percent(sameMnemonic, instructions); }
double Tally::VectorRegisterAgreement() const { return Percent(sameVectorRegisters, vectorChecked); }

// keep_disagreements limits how many examples Record keeps. Counting by mnemonic goes on after
// that limit is reached.
RealCodeComparison::RealCodeComparison(int keep_disagreements)
    : oracles_(std::make_unique<Oracles>()), keep_(keep_disagreements) {}

RealCodeComparison::~RealCodeComparison() = default;

Tally RealCodeComparison::CompareSection(const std::string& label, const CodeSection& section) {
  Tally tally;
  tally.sections = 1;
  tally.bytes = static_cast<long>(section.bytes.size());
  // DecodeIa32 is given no byte count, so the copy is followed by kSlack zero bytes that it may
  // read past the section end. The library gets the count left, so it never sees the padding.
  std::vector<std::uint8_t> padded(section.bytes);
  padded.resize(padded.size() + kSlack, 0);
  const ZydisDecoder& oracle = oracles_->For(section.mode);
  const std::size_t size = section.bytes.size();
  DECODE_DATA ours;
  ZydisDecodedInstruction theirs;
  for (std::size_t at = 0; at < size;) {
    const std::uint8_t* bytes = padded.data() + at;
    const std::size_t left = std::min<std::size_t>(size - at, kMaxInstructionLength);
    // Both decoders see the same address, fileOffset + at, so relative targets in the two texts
    // match.
    DecodeIa32(ours, section.mode, static_cast<Address>(section.fileOffset + at), bytes, kOptions);
    // This first decode has no operands; it supplies only the length, mnemonic, encoding and raw
    // immediate.
    if (!ZYAN_SUCCESS(ZydisDecoderDecodeInstruction(&oracle, nullptr, bytes, left, &theirs))) {
      ++tally.libraryRejects;
      // A rejected position advances by our length and is not counted as an instruction.
      at += ours.length;
      continue;
    }
    ++tally.instructions;
    const std::uint32_t mnemonic = EntryMnemonic(ours.entry);
    // A 3DNow entry counts as invalid for the name comparison.
    const bool ours_ok = ours.error == kDecodeErrorNone && mnemonic != 0 && mnemonic != kMnemonic3DNow;
    const std::string_view their_name = ZydisMnemonicGetString(theirs.mnemonic);
    const bool same_length = ours.length == theirs.length;
    int predicate = -1;
    // LibrarySpelling maps our name to the library's spelling. When our name folds a compare
    // predicate into it, LibrarySpelling sets predicate to that value; otherwise predicate stays
    // -1.
    bool same_name = ours_ok && LibrarySpelling(ours, &predicate) == their_name;
    if (same_name && predicate >= 0) {
      // A folded compare predicate must be the one the immediate selects
      // (three bits in the legacy encoding, five in VEX and EVEX).
      const std::uint64_t mask = theirs.encoding == ZYDIS_INSTRUCTION_ENCODING_LEGACY ? 7 : 31;
      same_name = theirs.raw.imm[0].size != 0 && (theirs.raw.imm[0].value.u & mask) == static_cast<std::uint64_t>(predicate);
    }
    // Every raw length mismatch is counted here, including those that Explain later excuses.
    // sameLength, by contrast, counts the excused ones as agreement.
    if (!same_length) ++tally.lengthDifferences;
    if (same_length && same_name) {
      ++tally.sameLength;
      ++tally.sameMnemonic;
      // Registers are compared only when both length and name agree.
      if (HasVectorRegister(ours)) CompareVectorRegisters(label, section, at, ours, their_name, tally);
      at += theirs.length;
      continue;
    }
    // Explain is reached only on a disagreement, so a deliberate reason never hides a full
    // agreement.
    const Deliberate reason = Explain(ours, ours_ok, their_name);
    if (reason != Deliberate::kCount) {
      ++tally.deliberate[static_cast<int>(reason)];
      // A deliberate difference counts as agreement on both length and name, even when the lengths
      // differ. The walk then resynchronises on the library's length.
      ++tally.sameLength;
      ++tally.sameMnemonic;
      at += theirs.length;
      continue;
    }
    // The bools add 0 or 1, since one of the two may still agree.
    tally.sameLength += same_length;
    tally.sameMnemonic += same_name;
    const std::string our_name = ours_ok ? MnemonicName(mnemonic) : "(invalid)";
    // The " (length)" suffix tallies length and name disagreements of one library mnemonic under
    // separate keys, such as "nop" and "nop (length)".
    Record(std::string(their_name) + (same_length ? "" : " (length)"), our_name, label, section, at, ours,
           theirs.length);
    at += theirs.length;
  }
  total_.Add(tally);
  return tally;
}

void RealCodeComparison::CompareVectorRegisters(const std::string& label, const CodeSection& section, std::size_t at,
                                                const DECODE_DATA& ours, std::string_view their_name, Tally& tally) {
  // The instruction is counted as checked before the comparison, so vectorChecked minus
  // sameVectorRegisters gives the mismatches.
  ++tally.vectorChecked;
  char text[kInstructionTextSize];
  MakeInstructionText(ours, text, sizeof(text), nullptr);
  const std::size_t left = std::min<std::size_t>(section.bytes.size() - at, kMaxInstructionLength);
  // The library text is made from the same bytes and address as our decode, limited to the bytes
  // left in the section.
  const std::string theirs = oracles_->Text(section.mode, ours.bytes, left, section.fileOffset + at);
  if (VectorRegisters(text) == VectorRegisters(theirs)) {
    ++tally.sameVectorRegisters;
    return;
  }
  // The lengths agree here, so ours.length serves as both lengths in the example.
  Record(std::string(their_name) + " (registers)", MnemonicName(EntryMnemonic(ours.entry)), label, section, at, ours,
         ours.length);
}

void RealCodeComparison::Record(const std::string& key, const std::string& our_name, const std::string& label,
                                const CodeSection& section, std::size_t at, const DECODE_DATA& ours,
                                int their_length) {
  // The key's count rises on every call; only the first call for a key goes on to set its example.
  if (by_mnemonic_[key]++ != 0) return;
  example_of_[key] = our_name;
  // Once keep_ examples exist, a new key is still counted and named but keeps no example.
  if (static_cast<int>(disagreements_.size()) >= keep_) return;
  const std::size_t left = std::min<std::size_t>(section.bytes.size() - at, kMaxInstructionLength);
  char where[64];
  // This gives, for example, " <section name>+1A3F": the section name and the offset in hex.
  std::snprintf(where, sizeof(where), " %s+%zX", section.name.c_str(), at);
  char text[kInstructionTextSize];
  MakeInstructionText(ours, text, sizeof(text), nullptr);
  // The hex bytes cover the longer of the two lengths, capped at the section end, so both decodes
  // are fully visible.
  disagreements_.push_back(
      {label + where,
       HexText(ours.bytes, std::min<std::size_t>(std::max<std::size_t>(ours.length, static_cast<std::size_t>(their_length)), left)),
       std::string(text) + "  (" + std::to_string(ours.length) + ")",
       oracles_->Text(section.mode, ours.bytes, left, section.fileOffset + at) + "  (" + std::to_string(their_length) +
           ")"});
}

// The stable sort keeps the map's alphabetical order among equal counts. The count limit cuts the
// list only when it is shorter than the list.
std::vector<std::pair<std::string, long>> RealCodeComparison::TopMnemonics(int count) const {
  std::vector<std::pair<std::string, long>> top(by_mnemonic_.begin(), by_mnemonic_.end());
  std::stable_sort(top.begin(), top.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
  if (static_cast<int>(top.size()) > count) top.resize(static_cast<std::size_t>(count));
  return top;
}

void RealCodeComparison::Print(const std::string& title) const {
  const Tally& t = total_;
  // The "differ" figures exclude deliberate differences, because sameLength and sameMnemonic
  // include them. The resynchronisation figure is the raw lengthDifferences count.
  std::printf("[%s] %ld instructions in %ld sections (%ld bytes): same length %.4f %% (%ld differ), "
              "same mnemonic %.4f %% (%ld differ); %ld resynchronisations, %ld positions the library rejects\n",
              title.c_str(), t.instructions, t.sections, t.bytes, t.LengthAgreement(), t.instructions - t.sameLength,
              t.MnemonicAgreement(), t.instructions - t.sameMnemonic, t.lengthDifferences, t.libraryRejects);
  std::printf("    same vector/mask registers in %.4f %% of %ld agreeing instructions that have them (%ld differ)\n",
              t.VectorRegisterAgreement(), t.vectorChecked, t.vectorChecked - t.sameVectorRegisters);
  // Only deliberate kinds that occurred are printed, each with its name from kDeliberateNames.
  for (int i = 0; i < static_cast<int>(Deliberate::kCount); ++i) {
    if (t.deliberate[i] != 0) std::printf("    deliberate \"%s\": %ld\n", kDeliberateNames[i], t.deliberate[i]);
  }
  if (!disagreements_.empty()) {
    std::printf("  first disagreement of each kind (bytes | ours (length) | library (length)):\n");
  }
  for (const Disagreement& d : disagreements_) {
    std::printf("    %s: %s | %s | %s\n", d.where.c_str(), d.bytes.c_str(), d.ours.c_str(), d.theirs.c_str());
  }
  const auto top = TopMnemonics(10);
  if (!top.empty()) std::printf("  most frequent disagreements by the library's mnemonic (our name):\n");
  for (const auto& [name, count] : top) {
    // Every key in by_mnemonic_ received an example_of_ entry on its first Record call, so at
    // finds it.
    std::printf("    %-28s %8ld  (%s)\n", name.c_str(), count, example_of_.at(name).c_str());
  }
  std::fflush(stdout);
}

}  // namespace kv::decode_test
#endif
