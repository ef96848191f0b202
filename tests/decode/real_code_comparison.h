// Our decoder against the independent one (Zydis) over real code sections.
//
// A section is walked instruction by instruction. At each position both
// decoders decode the same bytes in the same mode; where they agree on the
// length the walk follows it, where they differ the walk resynchronises on
// the library's length (and counts the difference), and where the library
// rejects the bytes (data inside code: jump tables, padding) the walk
// follows our length, so both see the same boundaries wherever they agree.
//
// Counted per tally: instructions (positions the library accepts), those of
// the same length, those of the same mnemonic (after the spelling table),
// among those agreeing in both the ones whose texts name the same vector and
// mask registers (xmm, ymm, zmm, mm, k; the rest of the two texts differ in
// form and is not compared), the
// deliberate differences by name, and the positions the library rejects.
// Every disagreement is counted under the library's mnemonic (the most
// frequent are the instructions our maps still lack); the first one of each
// such kind is kept with its bytes and both texts.
//
// Our decode runs with the program's option word minus the nop and int3 runs,
// which merge architectural instructions on purpose.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "code_sections.h"
#include "decode/decode_data.h"

namespace kv::decode_test {

struct Disagreement {
  std::string where;   // file, section and offset
  std::string bytes;   // hex text
  std::string ours;    // our instruction text (with the length)
  std::string theirs;  // the library's instruction text (with the length)
};

// The deliberate differences (named exceptions) that real code can show.
enum class Deliberate {
  kWaitMerged,       // 9B merged into the x87 instruction after it
  kX87Alias,         // fstp1, fxch4, fcom2, ...
  kRexMakes90Xchg,   // any REX byte turns 90 into xchg
  kOnePrefetch,      // 0F 0D is one prefetch entry for every ModRM
  kRexWSaveForms,    // fxsave/xsave/... with REX.W keep their names
  kPushfWith66,      // 66 selects pushf/popf in 64-bit code even with REX.W
  kRexNotLast,       // a REX byte is taken only directly after the legacy prefixes
  kCount,
};

struct Tally {
  // sameLength and sameMnemonic include the deliberate differences, which
  // are also counted apart by name.
  long instructions = 0;     // positions the library accepts
  long sameLength = 0;
  long sameMnemonic = 0;
  long deliberate[static_cast<int>(Deliberate::kCount)] = {};
  // Instructions of the same length and mnemonic with vector or mask
  // register operands, and those that name the same such registers in the
  // same order in both texts.
  long vectorChecked = 0;
  long sameVectorRegisters = 0;
  long lengthDifferences = 0;  // resynchronisations on the library's length
  long libraryRejects = 0;     // positions the library rejects (walked by our length)
  long sections = 0;
  long bytes = 0;

  void Add(const Tally& other);
  double LengthAgreement() const;    // percent; 100 when there are no instructions
  double MnemonicAgreement() const;  // percent
  double VectorRegisterAgreement() const;  // percent of vectorChecked
};

class RealCodeComparison {
 public:
  // keep_disagreements: how many kinds of disagreement keep an example.
  explicit RealCodeComparison(int keep_disagreements = 20);
  ~RealCodeComparison();
  RealCodeComparison(const RealCodeComparison&) = delete;
  RealCodeComparison& operator=(const RealCodeComparison&) = delete;

  // Compares every instruction of section; label names the file in the
  // disagreement list. Returns the tally of this section alone (also added
  // to the total).
  Tally CompareSection(const std::string& label, const CodeSection& section);

  const Tally& total() const { return total_; }
  const std::vector<Disagreement>& disagreements() const { return disagreements_; }
  // Disagreements by the library's mnemonic, most frequent first.
  std::vector<std::pair<std::string, long>> TopMnemonics(int count) const;

  // The figures, the first disagreements and the top mnemonics, on stdout.
  void Print(const std::string& title) const;

 private:
  void CompareVectorRegisters(const std::string& label, const CodeSection& section, std::size_t at,
                              const DECODE_DATA& ours, std::string_view their_name, Tally& tally);
  // Counts a disagreement under key and keeps the first example of each key.
  void Record(const std::string& key, const std::string& our_name, const std::string& label,
              const CodeSection& section, std::size_t at, const DECODE_DATA& ours, int their_length);

  struct Oracles;
  std::unique_ptr<Oracles> oracles_;
  int keep_;
  Tally total_;
  std::vector<Disagreement> disagreements_;
  std::map<std::string, long> by_mnemonic_;
  std::map<std::string, std::string> example_of_;  // library mnemonic -> our name
};

}  // namespace kv::decode_test
