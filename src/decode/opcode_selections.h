// The selection table: entries chosen by a rule over prefixes, sizes or mode
// rather than by an opcode byte alone, with the rules that lead to them and
// the register list of 0F 01.
//
// The selection entries are numbered 200 to 300 (offsets 0 to 100 here); the
// x87 table refers to its WAIT pairs by offset, and the 0F 01 register list by
// number. A map entry with the selection code names a row of
// kSelectionRules, which gives the rule and the offset of its first result;
// the results of one rule stand next to each other in the rule's order.
#pragma once

#include <cstdint>

#include "decode/opcode_entry.h"

namespace kv {
namespace opcode {

inline constexpr int kSelectionBase = 200;  // number of the entry at offset 0
inline constexpr int kSelectionCount = 101;

// Offsets of the first entry of each group of results.
enum SelectionOffset : std::uint8_t {
  kSelUd = 0,
  kSelPusha = 1, kSelPopa = 3, kSelMovsxd = 5, kSelIns = 7, kSelOuts = 9, kSelNop = 11,
  kSelCbw = 14, kSelCwd = 17, kSelPushf = 20, kSelPopf = 23, kSelMovs = 26, kSelCmps = 29,
  kSelStos = 32, kSelLods = 35, kSelScas = 38, kSelInt = 41, kSelIret = 46, kSelXlat = 49,
  kSelJcxz = 51,
  kSel0F01 = 54,
  kSelFnstenv = 72, kSelFnstcw = 74, kSelFnsave = 76, kSelFnstswMemory = 78, kSelFnclex = 80,
  kSelFninit = 82, kSelFnstswAx = 84,
  kSelMovdMmxLoad = 86, kSelMovdMmxStore = 88, kSelMovdSseLoad = 90, kSelMovdSseStore = 92,
  kSelCmpxchg8b = 94, kSelPextrd = 96, kSelPinsrd = 98,
  kSelListEnd = 100,
};

inline constexpr std::uint32_t kSelectionTable[kSelectionCount] = {
    kUd,                                                                              // 200
    Op("pusha", F::None, kI64), Op("pushad", F::None, kI64),                          // 201 60
    Op("popa", F::None, kI64), Op("popad", F::None, kI64),                            // 203 61
    Op("movsxd", F::Gv_Ed, kO64 | kF64 | kSz), Op("arpl", F::Ew_Gw, kI64),            // 205 63
    Op("insw", F::Str), Op("insd", F::Str),                                           // 207 6D
    Op("outsw", F::Str), Op("outsd", F::Str),                                         // 209 6F
    Op("pause"), Op("xchg", F::Zv_rAX), Op("nop"),                                    // 211 90
    Op("cbw"), Op("cwde"), Op("cdqe", F::None, kO64),                                 // 214 98
    Op("cwd"), Op("cdq"), Op("cqo", F::None, kO64),                                   // 217 99
    Op("pushf"), Op("pushfd", F::None, kI64), Op("pushfq", F::None, kO64 | kD64),     // 220 9C
    Op("popf"), Op("popfd", F::None, kI64), Op("popfq", F::None, kO64 | kD64),        // 223 9D
    Op("movsw", F::Str), Op("movsd", F::Str), Op("movsq", F::Str, kO64),              // 226 A5
    Op("cmpsw", F::Str), Op("cmpsd", F::Str), Op("cmpsq", F::Str, kO64),              // 229 A7
    Op("stosw", F::Str), Op("stosd", F::Str), Op("stosq", F::Str, kO64),              // 232 AB
    Op("lodsw", F::Str), Op("lodsd", F::Str), Op("lodsq", F::Str, kO64),              // 235 AD
    Op("scasw", F::Str), Op("scasd", F::Str), Op("scasq", F::Str, kO64),              // 238 AF
    Op("int", F::Iub),                                                                // 241 CD
    Op("vxdcall", F::Svc, kI64), Op("vxdjmp", F::Svc, kI64),                          // 242 CD 20
    Op("vmmcall", F::Svc, kI64), Op("vmmjmp", F::Svc, kI64),                          // 244 CD 20
    Op("iret"), Op("iretd"), Op("iretq", F::None, kO64),                              // 246 CF
    Op("xlat"), Op("xlatb"),                                                          // 249 D7
    Op("jcxz", F::Jb, kI64), Op("jecxz", F::Jb), Op("jrcxz", F::Jb, kO64),            // 251 E3
    Op("vmcall"), Op("vmlaunch"), Op("vmresume"), Op("vmxoff"),                       // 254 0F 01
    Op("monitor"), Op("mwait"), Op("xgetbv"), Op("xsetbv"),                           // 258
    Op("vmrun"), Op("vmmcall"), Op("vmload"), Op("vmsave"),                           // 262
    Op("stgi"), Op("clgi"), Op("skinit"), Op("invlpga"),                              // 266
    Op("swapgs", F::None, kO64), Op("rdtscp"),                                        // 270
    Op("fnstenv", F::M), Op("fstenv", F::M),                                          // 272 WAIT pairs
    Op("fnstcw", F::M), Op("fstcw", F::M),                                            // 274
    Op("fnsave", F::M), Op("fsave", F::M),                                            // 276
    Op("fnstsw", F::M), Op("fstsw", F::M),                                            // 278
    Op("fnclex"), Op("fclex"),                                                        // 280
    Op("fninit"), Op("finit"),                                                        // 282
    Op("fnstsw", F::AX), Op("fstsw", F::AX),                                          // 284
    Op("movd", F::Pq_Ed), Op("movq", F::Pq_Eq, kO64),                                 // 286 0F 6E
    Op("movd", F::Ed_Pq), Op("movq", F::Eq_Pq, kO64),                                 // 288 0F 7E
    Op("movd", F::Vo_Ed), Op("movq", F::Vo_Eq, kO64),                                 // 290 66 0F 6E
    Op("movd", F::Ed_Vo), Op("movq", F::Eq_Vo, kO64),                                 // 292 66 0F 7E
    Op("cmpxchg8b", F::Mq, kSz | kLk), Op("cmpxchg16b", F::Mo, kO64 | kSz | kLk),     // 294 0F C7 /1
    Op("pextrd", F::Ed_Vo_Iub), Op("pextrq", F::Eq_Vo_Iub, kO64),                     // 296 66 0F 3A 16
    Op("pinsrd", F::Vo_Ed_Iub), Op("pinsrq", F::Vo_Eq_Iub, kO64),                     // 298 66 0F 3A 22
    kUd,                                                                              // 300 list end
};

static_assert(AllCellsFilled(kSelectionTable));

// Register forms of 0F 01 added after the table above, numbered from 301.
inline constexpr int kSelectionExtraBase = kSelectionBase + kSelectionCount;
inline constexpr std::uint32_t kSelectionExtra[] = {
    Op("clac"), Op("stac"), Op("encls"),                         // 301 0F 01 CA CB CF
    Op("vmfunc"), Op("xend"), Op("xtest"), Op("enclu"),          // 304 0F 01 D4-D7
    Op("serialize"), Op("rdpkru"), Op("wrpkru"),                 // 308 0F 01 E8 EE EF
    Op("monitorx"), Op("mwaitx"), Op("clzero"), Op("rdpru"),     // 311 0F 01 FA-FD
};
inline constexpr int kSelectionExtraCount = static_cast<int>(sizeof(kSelectionExtra) / sizeof(kSelectionExtra[0]));
static_assert(AllCellsFilled(kSelectionExtra));

struct SelectionRule {
  SelectionRuleKind kind;
  std::uint8_t first;  // offset of the first result
};

inline constexpr SelectionRule kSelectionRules[kSelectionRuleCount] = {
    {kRuleOperandSize2, kSelPusha},    // 60
    {kRuleOperandSize2, kSelPopa},     // 61
    {kRuleMode64, kSelMovsxd},         // 63
    {kRuleOperandSize2, kSelIns},      // 6D
    {kRuleOperandSize2, kSelOuts},     // 6F
    {kRuleNop, kSelNop},               // 90
    {kRuleOperandSize3, kSelCbw},      // 98
    {kRuleOperandSize3, kSelCwd},      // 99
    {kRulePushf, kSelPushf},           // 9C
    {kRulePushf, kSelPopf},            // 9D
    {kRuleOperandSize3, kSelMovs},     // A5
    {kRuleOperandSize3, kSelCmps},     // A7
    {kRuleOperandSize3, kSelStos},     // AB
    {kRuleOperandSize3, kSelLods},     // AD
    {kRuleOperandSize3, kSelScas},     // AF
    {kRuleInterrupt, kSelInt},         // CD
    {kRuleOperandSize3, kSelIret},     // CF
    {kRuleAddressPrefix, kSelXlat},    // D7
    {kRuleAddressSize3, kSelJcxz},     // E3
    {kRuleRegisterList, kSel0F01},     // 0F 01 with mod 11
};

// Opcodes whose ModRM byte is fixed and belongs to the opcode (C6 F8 xabort,
// C7 F8 xbegin): the byte is taken before the operands, which follow it.
struct FixedModrmOpcode {
  std::uint8_t opcode;
  std::uint8_t modrm;
  std::uint32_t entry;
};
inline constexpr FixedModrmOpcode kFixedModrmOpcodes[] = {
    {0xC6, 0xF8, Op("xabort", F::Iub)},
    {0xC7, 0xF8, Op("xbegin", F::Jz)},
};

// One record of the 0F 01 register list.
struct RegisterListRecord {
  std::uint16_t selection;  // selection number, 200 to 300
  std::uint8_t opcode;     // 01; FF ends the list
  std::uint8_t reg;
  std::uint8_t rm;
};

inline constexpr RegisterListRecord k0F01RegisterList[] = {
    {254, 0x01, 0, 1}, {255, 0x01, 0, 2}, {256, 0x01, 0, 3}, {257, 0x01, 0, 4},  // vmcall .. vmxoff
    {258, 0x01, 1, 0}, {259, 0x01, 1, 1},                                        // monitor mwait
    {260, 0x01, 2, 0}, {261, 0x01, 2, 1},                                        // xgetbv xsetbv
    {262, 0x01, 3, 0}, {263, 0x01, 3, 1}, {264, 0x01, 3, 2}, {265, 0x01, 3, 3},  // vmrun .. vmsave
    {266, 0x01, 3, 4}, {267, 0x01, 3, 5}, {268, 0x01, 3, 6}, {269, 0x01, 3, 7},  // stgi .. invlpga
    {270, 0x01, 7, 0}, {271, 0x01, 7, 1},                                        // swapgs rdtscp
    {301, 0x01, 1, 2}, {302, 0x01, 1, 3}, {303, 0x01, 1, 7},                     // clac stac encls
    {304, 0x01, 2, 4}, {305, 0x01, 2, 5}, {306, 0x01, 2, 6}, {307, 0x01, 2, 7},  // vmfunc .. enclu
    {308, 0x01, 5, 0}, {309, 0x01, 5, 6}, {310, 0x01, 5, 7},                     // serialize rdpkru wrpkru
    {311, 0x01, 7, 2}, {312, 0x01, 7, 3}, {313, 0x01, 7, 4}, {314, 0x01, 7, 5},  // monitorx .. rdpru
    {kSelectionBase + kSelListEnd, 0xFF, 0, 0},
};
static_assert(sizeof(k0F01RegisterList) / sizeof(k0F01RegisterList[0]) == 33);

}  // namespace opcode
}  // namespace kv
