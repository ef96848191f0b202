// The group table (opcodes whose ModRM.reg selects the instruction) and the
// x87 table (escapes D8-DF), one row of eight entries per line.
//
// A split group keeps its memory forms (mod 00-10) in one row and its
// register forms (mod 11) in the next. The x87 table has a memory and a
// register row per escape, indexed by ModRM.reg; a register cell that is
// itself an x87 code leads to a sub-row indexed by ModRM.rm, and a WAIT-pair
// cell leads to two selection entries, the second used when a WAIT byte (9B)
// was merged into the instruction.
#pragma once

#include <cstdint>

#include "decode/opcode_entry.h"
#include "decode/opcode_selections.h"

namespace kv {
namespace opcode {

inline constexpr std::uint32_t kGroupTable[kGroupRowCount][8] = {
    // 80
    {Op("add", F::Eb_Ib, kSz | kLk), Op("or", F::Eb_Ib, kSz | kLk), Op("adc", F::Eb_Ib, kSz | kLk),
     Op("sbb", F::Eb_Ib, kSz | kLk), Op("and", F::Eb_Ib, kSz | kLk), Op("sub", F::Eb_Ib, kSz | kLk),
     Op("xor", F::Eb_Ib, kSz | kLk), Op("cmp", F::Eb_Ib, kSz)},
    // 81
    {Op("add", F::Ev_Iz, kSz | kLk), Op("or", F::Ev_Iz, kSz | kLk), Op("adc", F::Ev_Iz, kSz | kLk),
     Op("sbb", F::Ev_Iz, kSz | kLk), Op("and", F::Ev_Iz, kSz | kLk), Op("sub", F::Ev_Iz, kSz | kLk),
     Op("xor", F::Ev_Iz, kSz | kLk), Op("cmp", F::Ev_Iz, kSz)},
    // 82
    {Op("add", F::Eb_Ib, kI64 | kSz | kLk), Op("or", F::Eb_Ib, kI64 | kSz | kLk),
     Op("adc", F::Eb_Ib, kI64 | kSz | kLk), Op("sbb", F::Eb_Ib, kI64 | kSz | kLk),
     Op("and", F::Eb_Ib, kI64 | kSz | kLk), Op("sub", F::Eb_Ib, kI64 | kSz | kLk),
     Op("xor", F::Eb_Ib, kI64 | kSz | kLk), Op("cmp", F::Eb_Ib, kI64 | kSz)},
    // 83
    {Op("add", F::Ev_Ib, kSz | kLk), Op("or", F::Ev_Ib, kSz | kLk), Op("adc", F::Ev_Ib, kSz | kLk),
     Op("sbb", F::Ev_Ib, kSz | kLk), Op("and", F::Ev_Ib, kSz | kLk), Op("sub", F::Ev_Ib, kSz | kLk),
     Op("xor", F::Ev_Ib, kSz | kLk), Op("cmp", F::Ev_Ib, kSz)},
    // 8F
    {Op("pop", F::Ev, kD64 | kSz), kUd, kUd, kUd, kUd, kUd, kUd, kUd},
    // C0
    {Op("rol", F::Eb_Iub, kSz), Op("ror", F::Eb_Iub, kSz), Op("rcl", F::Eb_Iub, kSz),
     Op("rcr", F::Eb_Iub, kSz), Op("shl", F::Eb_Iub, kSz), Op("shr", F::Eb_Iub, kSz),
     Op("sal", F::Eb_Iub, kSz), Op("sar", F::Eb_Iub, kSz)},
    // C1
    {Op("rol", F::Ev_Iub, kSz), Op("ror", F::Ev_Iub, kSz), Op("rcl", F::Ev_Iub, kSz),
     Op("rcr", F::Ev_Iub, kSz), Op("shl", F::Ev_Iub, kSz), Op("shr", F::Ev_Iub, kSz),
     Op("sal", F::Ev_Iub, kSz), Op("sar", F::Ev_Iub, kSz)},
    // C6
    {Op("mov", F::Eb_Ib, kSz), kUd, kUd, kUd, kUd, kUd, kUd, kUd},
    // C7
    {Op("mov", F::Ev_Iz, kSz), kUd, kUd, kUd, kUd, kUd, kUd, kUd},
    // D0
    {Op("rol", F::Eb_One, kSz), Op("ror", F::Eb_One, kSz), Op("rcl", F::Eb_One, kSz),
     Op("rcr", F::Eb_One, kSz), Op("shl", F::Eb_One, kSz), Op("shr", F::Eb_One, kSz),
     Op("sal", F::Eb_One, kSz), Op("sar", F::Eb_One, kSz)},
    // D1
    {Op("rol", F::Ev_One, kSz), Op("ror", F::Ev_One, kSz), Op("rcl", F::Ev_One, kSz),
     Op("rcr", F::Ev_One, kSz), Op("shl", F::Ev_One, kSz), Op("shr", F::Ev_One, kSz),
     Op("sal", F::Ev_One, kSz), Op("sar", F::Ev_One, kSz)},
    // D2
    {Op("rol", F::Eb_CL, kSz), Op("ror", F::Eb_CL, kSz), Op("rcl", F::Eb_CL, kSz),
     Op("rcr", F::Eb_CL, kSz), Op("shl", F::Eb_CL, kSz), Op("shr", F::Eb_CL, kSz),
     Op("sal", F::Eb_CL, kSz), Op("sar", F::Eb_CL, kSz)},
    // D3
    {Op("rol", F::Ev_CL, kSz), Op("ror", F::Ev_CL, kSz), Op("rcl", F::Ev_CL, kSz),
     Op("rcr", F::Ev_CL, kSz), Op("shl", F::Ev_CL, kSz), Op("shr", F::Ev_CL, kSz),
     Op("sal", F::Ev_CL, kSz), Op("sar", F::Ev_CL, kSz)},
    // F6
    {Op("test", F::Eb_Ib, kSz), Op("test", F::Eb_Ib, kSz), Op("not", F::Eb, kSz | kLk),
     Op("neg", F::Eb, kSz | kLk), Op("mul", F::Eb, kSz), Op("imul", F::Eb, kSz), Op("div", F::Eb, kSz),
     Op("idiv", F::Eb, kSz)},
    // F7
    {Op("test", F::Ev_Iz, kSz), Op("test", F::Ev_Iz, kSz), Op("not", F::Ev, kSz | kLk),
     Op("neg", F::Ev, kSz | kLk), Op("mul", F::Ev, kSz), Op("imul", F::Ev, kSz), Op("div", F::Ev, kSz),
     Op("idiv", F::Ev, kSz)},
    // FE
    {Op("inc", F::Eb, kSz | kLk), Op("dec", F::Eb, kSz | kLk), kUd, kUd, kUd, kUd, kUd, kUd},
    // 0F BA
    {kUd, kUd, kUd, kUd, Op("bt", F::Ev_Iub, kSz), Op("bts", F::Ev_Iub, kSz | kLk),
     Op("btr", F::Ev_Iub, kSz | kLk), Op("btc", F::Ev_Iub, kSz | kLk)},
    // (empty row)
    {},
    // FF memory forms
    {Op("inc", F::Ev, kSz | kLk), Op("dec", F::Ev, kSz | kLk), Op("call", F::Ev, kF64 | kSz),
     Op("callf", F::Ep, kSz), Op("jmp", F::Ev, kF64 | kSz), Op("jmpf", F::Ep, kSz),
     Op("push", F::Ev, kD64 | kSz), kUd},
    // FF register forms
    {Op("inc", F::Ev, kSz | kLk), Op("dec", F::Ev, kSz | kLk), Op("call", F::Ev, kF64 | kSz), kUd,
     Op("jmp", F::Ev, kF64 | kSz), kUd, Op("push", F::Ev, kD64 | kSz), kUd},
    // 0F 00 memory forms
    {Op("sldt", F::Mw), Op("str", F::Mw), Op("lldt", F::Mw), Op("ltr", F::Mw), Op("verr", F::Mw),
     Op("verw", F::Mw), kUd, kUd},
    // 0F 00 register forms
    {Op("sldt", F::Rv), Op("str", F::Rv), Op("lldt", F::Rw), Op("ltr", F::Rw), Op("verr", F::Rw),
     Op("verw", F::Rw), kUd, kUd},
    // 0F 01 memory forms
    {Op("sgdt", F::M), Op("sidt", F::M), Op("lgdt", F::M), Op("lidt", F::M), Op("smsw", F::Mw), kUd,
     Op("lmsw", F::Mw), Op("invlpg", F::Mb)},
    // 0F 01 register forms
    {Select(kSelect0F01), Select(kSelect0F01), Select(kSelect0F01), Select(kSelect0F01),
     Op("smsw", F::Rv), Select(kSelect0F01), Op("lmsw", F::Rw), Select(kSelect0F01)},
    // 0F 18 memory forms
    {Op("prefetchnta", F::Mb), Op("prefetcht0", F::Mb), Op("prefetcht1", F::Mb),
     Op("prefetcht2", F::Mb), Op("nop", F::Mb), Op("nop", F::Mb), Op("nop", F::Mb), Op("nop", F::Mb)},
    // 0F 18 register forms
    {kUd, kUd, kUd, kUd, kUd, kUd, kUd, kUd},
    // 0F AE memory forms
    {Op("fxsave", F::M), Op("fxrstor", F::M), Op("ldmxcsr", F::M), Op("stmxcsr", F::M),
     Op("xsave", F::M), Op("xrstor", F::M), kUd, Op("clflush", F::M)},
    // 0F AE register forms
    {kUd, kUd, kUd, kUd, kUd, Op("lfence"), Op("mfence"), Op("sfence")},
};

inline constexpr std::uint32_t kX87Table[kX87RowCount][8] = {
    // D8 memory forms
    {Op("fadd", F::Md, kSz), Op("fmul", F::Md, kSz), Op("fcom", F::Md, kSz), Op("fcomp", F::Md, kSz),
     Op("fsub", F::Md, kSz), Op("fsubr", F::Md, kSz), Op("fdiv", F::Md, kSz), Op("fdivr", F::Md, kSz)},
    // D8 register forms
    {Op("fadd", F::ST_STi), Op("fmul", F::ST_STi), Op("fcom", F::STi), Op("fcomp", F::STi),
     Op("fsub", F::ST_STi), Op("fsubr", F::ST_STi), Op("fdiv", F::ST_STi), Op("fdivr", F::ST_STi)},
    // D9 memory forms
    {Op("fld", F::Md, kSz), kUd, Op("fst", F::Md, kSz), Op("fstp", F::Md, kSz), Op("fldenv", F::M),
     Op("fldcw", F::M), WaitPair(kSelFnstenv), WaitPair(kSelFnstcw)},
    // D9 register forms
    {Op("fld", F::STi), Op("fxch", F::STi), X87(kX87D9D0), Op("fstp1", F::STi), X87(kX87D9E0),
     X87(kX87D9E8), X87(kX87D9F0), X87(kX87D9F8)},
    // DA memory forms
    {Op("fiadd", F::Md, kSz), Op("fimul", F::Md, kSz), Op("ficom", F::Md, kSz),
     Op("ficomp", F::Md, kSz), Op("fisub", F::Md, kSz), Op("fisubr", F::Md, kSz),
     Op("fidiv", F::Md, kSz), Op("fidivr", F::Md, kSz)},
    // DA register forms
    {Op("fcmovb", F::ST_STi), Op("fcmove", F::ST_STi), Op("fcmovbe", F::ST_STi), Op("fcmovu", F::ST_STi),
     kUd, X87(kX87DAE8), kUd, kUd},
    // DB memory forms
    {Op("fild", F::Md, kSz), Op("fisttp", F::Md, kSz), Op("fist", F::Md, kSz), Op("fistp", F::Md, kSz),
     kUd, Op("fld", F::Mt, kSz), kUd, Op("fstp", F::Mt, kSz)},
    // DB register forms
    {Op("fcmovnb", F::ST_STi), Op("fcmovne", F::ST_STi), Op("fcmovnbe", F::ST_STi),
     Op("fcmovnu", F::ST_STi), X87(kX87DBE0), Op("fucomi", F::ST_STi), Op("fcomi", F::ST_STi), kUd},
    // DC memory forms
    {Op("fadd", F::Mq, kSz), Op("fmul", F::Mq, kSz), Op("fcom", F::Mq, kSz), Op("fcomp", F::Mq, kSz),
     Op("fsub", F::Mq, kSz), Op("fsubr", F::Mq, kSz), Op("fdiv", F::Mq, kSz), Op("fdivr", F::Mq, kSz)},
    // DC register forms
    {Op("fadd", F::STi_ST), Op("fmul", F::STi_ST), Op("fcom2", F::STi), Op("fcomp3", F::STi),
     Op("fsubr", F::STi_ST), Op("fsub", F::STi_ST), Op("fdivr", F::STi_ST), Op("fdiv", F::STi_ST)},
    // DD memory forms
    {Op("fld", F::Mq, kSz), Op("fisttp", F::Mq, kSz), Op("fst", F::Mq, kSz), Op("fstp", F::Mq, kSz),
     Op("frstor", F::M), kUd, WaitPair(kSelFnsave), WaitPair(kSelFnstswMemory)},
    // DD register forms
    {Op("ffree", F::STi), Op("fxch4", F::STi), Op("fst", F::STi), Op("fstp", F::STi),
     Op("fucom", F::STi), Op("fucomp", F::STi), kUd, kUd},
    // DE memory forms
    {Op("fiadd", F::Mw, kSz), Op("fimul", F::Mw, kSz), Op("ficom", F::Mw, kSz),
     Op("ficomp", F::Mw, kSz), Op("fisub", F::Mw, kSz), Op("fisubr", F::Mw, kSz),
     Op("fidiv", F::Mw, kSz), Op("fidivr", F::Mw, kSz)},
    // DE register forms
    {Op("faddp", F::STi_ST), Op("fmulp", F::STi_ST), Op("fcomp5", F::STi), X87(kX87DED8),
     Op("fsubrp", F::STi_ST), Op("fsubp", F::STi_ST), Op("fdivrp", F::STi_ST), Op("fdivp", F::STi_ST)},
    // DF memory forms
    {Op("fild", F::Mw, kSz), Op("fisttp", F::Mw), Op("fist", F::Mw, kSz), Op("fistp", F::Mw, kSz),
     Op("fbld", F::Mt, kSz), Op("fild", F::Mq, kSz), Op("fbstp", F::Mt, kSz), Op("fistp", F::Mq, kSz)},
    // DF register forms
    {Op("ffreep", F::STi), Op("fxch7", F::STi), Op("fstp8", F::STi), Op("fstp9", F::STi),
     X87(kX87DFE0), Op("fucomip", F::ST_STi), Op("fcomip", F::ST_STi), kUd},
    // D9 D0-D7
    {Op("fnop"), kUd, kUd, kUd, kUd, kUd, kUd, kUd},
    // D9 E0-E7
    {Op("fchs"), Op("fabs"), kUd, kUd, Op("ftst"), Op("fxam"), kUd, kUd},
    // D9 E8-EF
    {Op("fld1"), Op("fldl2t"), Op("fldl2e"), Op("fldpi"), Op("fldlg2"), Op("fldln2"), Op("fldz"), kUd},
    // D9 F0-F7
    {Op("f2xm1"), Op("fyl2x"), Op("fptan"), Op("fpatan"), Op("fxtract"), Op("fprem1"), Op("fdecstp"),
     Op("fincstp")},
    // D9 F8-FF
    {Op("fprem"), Op("fyl2xp1"), Op("fsqrt"), Op("fsincos"), Op("frndint"), Op("fscale"), Op("fsin"),
     Op("fcos")},
    // DA E8-EF
    {kUd, Op("fucompp"), kUd, kUd, kUd, kUd, kUd, kUd},
    // DB E0-E7
    {Op("fneni"), Op("fndisi"), WaitPair(kSelFnclex), WaitPair(kSelFninit), kUd, kUd, kUd, kUd},
    // DE D8-DF
    {kUd, Op("fcompp"), kUd, kUd, kUd, kUd, kUd, kUd},
    // DF E0-E7
    {WaitPair(kSelFnstswAx), kUd, kUd, kUd, kUd, kUd, kUd, kUd},
};

static_assert([] {
  for (int row = 0; row < kGroupRowCount; ++row) {
    if (row != kGroupEmpty && !AllCellsFilled(kGroupTable[row])) return false;
  }
  for (const auto& row : kX87Table) {
    if (!AllCellsFilled(row)) return false;
  }
  return true;
}());

}  // namespace opcode
}  // namespace kv
