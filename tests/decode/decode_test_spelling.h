// Our mnemonics in the independent decoder's spelling, for the comparison
// over real code.
//
// Only names that differ in spelling alone are mapped here: the same
// instruction under another name (jc/jb, retn/ret, the compare predicates
// that our text folds into the mnemonic, cmpeqps/cmpps). A difference of
// meaning never goes into this table; it stays a disagreement.
#pragma once

#include <iterator>
#include <map>
#include <string>
#include <string_view>

#include "decode/decode_data.h"
#include "decode/names_table.h"

namespace kv::decode_test {

// ours -> the library's.
inline const std::map<std::string_view, std::string_view>& SpellingTable() {
  static const std::map<std::string_view, std::string_view> table = {
      {"retn", "ret"},     {"retf", "ret"},    {"jmps", "jmp"},     {"jmpf", "jmp"},
      {"callf", "call"},   {"#ICE1", "int1"},  {"setalc", "salc"},  {"sal", "shl"},
      {"xlatb", "xlat"},   {"fneni", "feni8087_nop"}, {"fndisi", "fdisi8087_nop"},
      // The library spells these two 3DNow! names without their r.
      {"pfrcpit1", "pfcpit1"}, {"pfrsqrt", "pfsqrt"},
  };
  return table;
}

// Condition suffixes that the library spells otherwise (jc -> jb, ...).
inline std::string SpellCondition(std::string name) {
  static const std::map<std::string_view, std::string_view> kConditions = {
      {"c", "b"}, {"nc", "nb"}, {"a", "nbe"}, {"ge", "nl"}, {"g", "nle"}};
  for (std::string_view stem : {"cmov", "set", "j"}) {
    if (name.rfind(stem, 0) != 0) continue;
    const auto it = kConditions.find(std::string_view(name).substr(stem.size()));
    if (it != kConditions.end()) return std::string(stem) + std::string(it->second);
  }
  return name;
}

// Compare predicates folded into the name (cmpltps, vcmpneq_uqpd) are one
// mnemonic with an immediate for the library (cmpps, vcmppd). predicate
// receives the folded predicate's immediate (0-31), or -1 when none was
// folded, so that the caller can hold it against the library's immediate.
inline std::string SpellComparePredicate(std::string name, int* predicate) {
  *predicate = -1;
  static constexpr std::string_view kPredicates[] = {
      "eq",       "lt",      "le",       "unord",   "neq",      "nlt",     "nle",     "ord",
      "eq_uq",    "nge",     "ngt",      "false",   "neq_oq",   "ge",      "gt",      "true",
      "eq_os",    "lt_oq",   "le_oq",    "unord_s", "neq_us",   "nlt_uq",  "nle_uq",  "ord_s",
      "eq_us",    "nge_uq",  "ngt_uq",   "false_os", "neq_os",  "ge_oq",   "gt_oq",   "true_us"};
  const std::string_view view(name);
  const std::size_t stem = view.rfind("cmp", 0) == 0 ? 3 : view.rfind("vcmp", 0) == 0 ? 4 : 0;
  if (stem == 0 || view.size() < stem + 2) return name;
  const std::string_view suffix = view.substr(view.size() - 2);
  if (suffix != "ps" && suffix != "pd" && suffix != "ss" && suffix != "sd") return name;
  const std::string_view folded = view.substr(stem, view.size() - stem - 2);
  for (int i = 0; i < static_cast<int>(std::size(kPredicates)); ++i) {
    if (kPredicates[i] != folded) continue;
    *predicate = i;
    return std::string(view.substr(0, stem)) + std::string(suffix);
  }
  return name;
}

// The library's spelling of the mnemonic of an accepted record; predicate as
// for SpellComparePredicate.
inline std::string LibrarySpelling(const DECODE_DATA& record, int* predicate) {
  *predicate = -1;
  std::string name = MnemonicName(EntryMnemonic(record.entry));
  if (name == "int" && record.opcode == 0xCC && record.map == kMapOneByte) return "int3";
  const auto it = SpellingTable().find(name);
  if (it != SpellingTable().end()) return std::string(it->second);
  return SpellComparePredicate(SpellCondition(std::move(name)), predicate);
}

}  // namespace kv::decode_test
