// The one-byte and two-byte (0F) opcode maps: 256 entries each, one row of
// eight opcodes per line.
//
// Prefix bytes (26 2E 36 3E 64 65 66 67 F0 F2 F3) and the 0F escape are
// consumed before any lookup; their cells are invalid opcodes, reached only
// when such a byte follows a REX byte. The mandatory-prefix (SSE), 0F 38 and
// 0F 3A cells of the two-byte map lead to the vector rows (simd_rows.h); so
// do 0F 1E (endbr), 0F A6/A7 (PadLock), 0F AE (its F3 and 66 forms) and
// 0F BC (tzcnt with F3).
#pragma once

#include <cstdint>

#include "decode/opcode_entry.h"

namespace kv {
namespace opcode {

// Indexed directly by the opcode byte. Each cell is either an Op word or a control word whose row
// number sits in the form field. Op strips kI64 and kO64 and stores only a validity bit. For
// example, 40 (inc, kI64) carries kEntryValid32, while 00 (add, no validity mark) carries
// kEntryValidAll. Only FF passes true to Group, which puts 3 in the count field. That marks a
// split group, whose register row (kGroupFFRegister) directly follows its memory row. D8-DF point
// at each escape's memory row in kX87Table, with the register row next to it.
inline constexpr std::uint32_t kOneByteMap[256] = {
    // 00-07
    Op("add", F::Eb_Gb, kLk), Op("add", F::Ev_Gv, kLk), Op("add", F::Gb_Eb, kLk), Op("add", F::Gv_Ev, kLk),
    Op("add", F::AL_Ib), Op("add", F::rAX_Iz), Op("push", F::Zs, kI64), Op("pop", F::Zs, kI64),
    // 08-0F
    Op("or", F::Eb_Gb, kLk), Op("or", F::Ev_Gv, kLk), Op("or", F::Gb_Eb, kLk), Op("or", F::Gv_Ev, kLk),
    Op("or", F::AL_Ib), Op("or", F::rAX_Iz), Op("push", F::Zs, kI64), kUd,
    // 10-17
    Op("adc", F::Eb_Gb, kLk), Op("adc", F::Ev_Gv, kLk), Op("adc", F::Gb_Eb, kLk), Op("adc", F::Gv_Ev, kLk),
    Op("adc", F::AL_Ib), Op("adc", F::rAX_Iz), Op("push", F::Zs, kI64), Op("pop", F::Zs, kI64),
    // 18-1F
    Op("sbb", F::Eb_Gb, kLk), Op("sbb", F::Ev_Gv, kLk), Op("sbb", F::Gb_Eb, kLk), Op("sbb", F::Gv_Ev, kLk),
    Op("sbb", F::AL_Ib), Op("sbb", F::rAX_Iz), Op("push", F::Zs, kI64), Op("pop", F::Zs, kI64),
    // 20-27
    Op("and", F::Eb_Gb, kLk), Op("and", F::Ev_Gv, kLk), Op("and", F::Gb_Eb, kLk), Op("and", F::Gv_Ev, kLk),
    Op("and", F::AL_Ib), Op("and", F::rAX_Iz), kUd, Op("daa", F::None, kI64),
    // 28-2F
    Op("sub", F::Eb_Gb, kLk), Op("sub", F::Ev_Gv, kLk), Op("sub", F::Gb_Eb, kLk), Op("sub", F::Gv_Ev, kLk),
    Op("sub", F::AL_Ib), Op("sub", F::rAX_Iz), kUd, Op("das", F::None, kI64),
    // 30-37
    Op("xor", F::Eb_Gb, kLk), Op("xor", F::Ev_Gv, kLk), Op("xor", F::Gb_Eb, kLk), Op("xor", F::Gv_Ev, kLk),
    Op("xor", F::AL_Ib), Op("xor", F::rAX_Iz), kUd, Op("aaa", F::None, kI64),
    // 38-3F
    Op("cmp", F::Eb_Gb), Op("cmp", F::Ev_Gv), Op("cmp", F::Gb_Eb), Op("cmp", F::Gv_Ev),
    Op("cmp", F::AL_Ib), Op("cmp", F::rAX_Iz), kUd, Op("aas", F::None, kI64),
    // 40-47
    Op("inc", F::Zz, kI64), Op("inc", F::Zz, kI64), Op("inc", F::Zz, kI64), Op("inc", F::Zz, kI64),
    Op("inc", F::Zz, kI64), Op("inc", F::Zz, kI64), Op("inc", F::Zz, kI64), Op("inc", F::Zz, kI64),
    // 48-4F
    Op("dec", F::Zz, kI64), Op("dec", F::Zz, kI64), Op("dec", F::Zz, kI64), Op("dec", F::Zz, kI64),
    Op("dec", F::Zz, kI64), Op("dec", F::Zz, kI64), Op("dec", F::Zz, kI64), Op("dec", F::Zz, kI64),
    // 50-57
    Op("push", F::Zv, kD64), Op("push", F::Zv, kD64), Op("push", F::Zv, kD64), Op("push", F::Zv, kD64),
    Op("push", F::Zv, kD64), Op("push", F::Zv, kD64), Op("push", F::Zv, kD64), Op("push", F::Zv, kD64),
    // 58-5F
    Op("pop", F::Zv, kD64), Op("pop", F::Zv, kD64), Op("pop", F::Zv, kD64), Op("pop", F::Zv, kD64),
    Op("pop", F::Zv, kD64), Op("pop", F::Zv, kD64), Op("pop", F::Zv, kD64), Op("pop", F::Zv, kD64),
    // 60-67
    Select(kSelectPusha), Select(kSelectPopa), Op("bound", F::Gv_M, kI64), Select(kSelectArpl),
    kUd, kUd, kUd, kUd,
    // 68-6F
    Op("push", F::Iz, kD64), Op("imul", F::Gv_Ev_Iz), Op("push", F::Ib, kD64), Op("imul", F::Gv_Ev_Ib),
    Op("insb", F::Str), Select(kSelectIns), Op("outsb", F::Str), Select(kSelectOuts),
    // 70-77
    Op("jo", F::Jb), Op("jno", F::Jb), Op("jc", F::Jb), Op("jnc", F::Jb),
    Op("jz", F::Jb), Op("jnz", F::Jb), Op("jbe", F::Jb), Op("ja", F::Jb),
    // 78-7F
    Op("js", F::Jb), Op("jns", F::Jb), Op("jp", F::Jb), Op("jnp", F::Jb),
    Op("jl", F::Jb), Op("jge", F::Jb), Op("jle", F::Jb), Op("jg", F::Jb),
    // 80-87
    Group(kGroup80), Group(kGroup81), Group(kGroup82), Group(kGroup83),
    Op("test", F::Eb_Gb), Op("test", F::Ev_Gv), Op("xchg", F::Eb_Gb, kLk), Op("xchg", F::Ev_Gv, kLk),
    // 88-8F
    Op("mov", F::Eb_Gb), Op("mov", F::Ev_Gv), Op("mov", F::Gb_Eb), Op("mov", F::Gv_Ev),
    Op("mov", F::Ev_Sw), Op("lea", F::Gv_M), Op("mov", F::Sw_Ev), Group(kGroup8F),
    // 90-97
    Select(kSelectNop), Op("xchg", F::Zv_rAX), Op("xchg", F::Zv_rAX), Op("xchg", F::Zv_rAX),
    Op("xchg", F::Zv_rAX), Op("xchg", F::Zv_rAX), Op("xchg", F::Zv_rAX), Op("xchg", F::Zv_rAX),
    // 98-9F
    Select(kSelectCbw), Select(kSelectCwd), Op("callf", F::Ap, kI64), Op("fwait"),
    Select(kSelectPushf), Select(kSelectPopf), Op("sahf"), Op("lahf"),
    // A0-A7
    Op("mov", F::AL_Ob), Op("mov", F::rAX_Ov), Op("mov", F::Ob_AL), Op("mov", F::Ov_rAX),
    Op("movsb", F::Str), Select(kSelectMovs), Op("cmpsb", F::Str), Select(kSelectCmps),
    // A8-AF
    Op("test", F::AL_Ib), Op("test", F::rAX_Iz), Op("stosb", F::Str), Select(kSelectStos),
    Op("lodsb", F::Str), Select(kSelectLods), Op("scasb", F::Str), Select(kSelectScas),
    // B0-B7
    Op("mov", F::Zb_Ib), Op("mov", F::Zb_Ib), Op("mov", F::Zb_Ib), Op("mov", F::Zb_Ib),
    Op("mov", F::Zb_Ib), Op("mov", F::Zb_Ib), Op("mov", F::Zb_Ib), Op("mov", F::Zb_Ib),
    // B8-BF
    Op("mov", F::Zv_Iv), Op("mov", F::Zv_Iv), Op("mov", F::Zv_Iv), Op("mov", F::Zv_Iv),
    Op("mov", F::Zv_Iv), Op("mov", F::Zv_Iv), Op("mov", F::Zv_Iv), Op("mov", F::Zv_Iv),
    // C0-C7
    Group(kGroupC0), Group(kGroupC1), Op("retn", F::Iuw), Op("retn"),
    Op("les", F::Gz_Mp, kI64), Op("lds", F::Gz_Mp, kI64), Group(kGroupC6), Group(kGroupC7),
    // C8-CF
    Op("enter", F::Iuw_Iub), Op("leave"), Op("retf", F::Iuw), Op("retf"),
    Op("int", F::Three), Select(kSelectInt), Op("into", F::None, kI64), Select(kSelectIret),
    // D0-D7
    Group(kGroupD0), Group(kGroupD1), Group(kGroupD2), Group(kGroupD3),
    Op("aam", F::Ib_A0A, kI64), Op("aad", F::Ib_A0A, kI64), Op("setalc", F::None, kI64), Select(kSelectXlat),
    // D8-DF
    X87(kX87D8), X87(kX87D9), X87(kX87DA), X87(kX87DB),
    X87(kX87DC), X87(kX87DD), X87(kX87DE), X87(kX87DF),
    // E0-E7
    Op("loopne", F::Jb), Op("loope", F::Jb), Op("loop", F::Jb), Select(kSelectJcxz),
    Op("in", F::AL_Iub), Op("in", F::rAX_Iub), Op("out", F::Iub_AL), Op("out", F::Iub_rAX),
    // E8-EF
    Op("call", F::Jz), Op("jmp", F::Jz), Op("jmpf", F::Ap, kI64), Op("jmps", F::Jb),
    Op("in", F::AL_DX), Op("in", F::rAX_DX), Op("out", F::DX_AL), Op("out", F::DX_rAX),
    // F0-F7
    kUd, Op("#ICE1"), kUd, kUd, Op("hlt"), Op("cmc"), Group(kGroupF6), Group(kGroupF7),
    // F8-FF
    Op("clc"), Op("stc"), Op("cli"), Op("sti"),
    Op("cld"), Op("std"), Group(kGroupFE), Group(kGroupFF, true),
};

// Indexed by the byte that follows 0F. 0F 00, 0F 01 and 0F 18 are split groups and pass true to
// Group. 0F BA has a single row, so it passes false. The 0F AE cell holds kSse, not
// Group(kGroup0FAE), so that opcode goes through the vector rows before any group row. syscall and
// sysret carry kO64, so Op gives them kEntryValid64 and they are valid only in 64-bit mode. The 0F
// 38 and 0F 3A cells lead to their own maps through k0F38 and k0F3A.
inline constexpr std::uint32_t kTwoByteMap[256] = {
    // 0F 00-07
    Group(kGroup0F00, true), Group(kGroup0F01, true), Op("lar", F::Gv_Ew), Op("lsl", F::Gv_Ew),
    kUd, Op("syscall", F::None, kO64), Op("clts"), Op("sysret", F::None, kO64),
    // 0F 08-0F
    Op("invd"), Op("wbinvd"), kUd, Op("ud2"), kUd, Op("prefetch", F::Ev), Op("femms"), Op("#3D", F::Pq_Qq),
    // 0F 10-17
    kSse, kSse, kSse, kSse, kSse, kSse, kSse, kSse,
    // 0F 18-1F
    Group(kGroup0F18, true), Op("nop", F::Ev), Op("nop", F::Ev), Op("nop", F::Ev),
    Op("nop", F::Ev), Op("nop", F::Ev), kSse, Op("nop", F::Ev),
    // 0F 20-27
    Op("mov", F::Rn_C), Op("mov", F::Rn_D), Op("mov", F::C_Rn), Op("mov", F::D_Rn),
    Op("mov", F::Rn_T), kUd, Op("mov", F::T_Rn), kUd,
    // 0F 28-2F
    kSse, kSse, kSse, kSse, kSse, kSse, kSse, kSse,
    // 0F 30-37
    Op("wrmsr"), Op("rdtsc"), Op("rdmsr"), Op("rdpmc"), Op("sysenter"), Op("sysexit"), kUd, Op("getsec"),
    // 0F 38-3F
    k0F38, kUd, k0F3A, kUd, kUd, kUd, kUd, kUd,
    // 0F 40-47
    Op("cmovo", F::Gv_Ev), Op("cmovno", F::Gv_Ev), Op("cmovc", F::Gv_Ev), Op("cmovnc", F::Gv_Ev),
    Op("cmovz", F::Gv_Ev), Op("cmovnz", F::Gv_Ev), Op("cmovbe", F::Gv_Ev), Op("cmova", F::Gv_Ev),
    // 0F 48-4F
    Op("cmovs", F::Gv_Ev), Op("cmovns", F::Gv_Ev), Op("cmovp", F::Gv_Ev), Op("cmovnp", F::Gv_Ev),
    Op("cmovl", F::Gv_Ev), Op("cmovge", F::Gv_Ev), Op("cmovle", F::Gv_Ev), Op("cmovg", F::Gv_Ev),
    // 0F 50-57
    kSse, kSse, kSse, kSse, kSse, kSse, kSse, kSse,
    // 0F 58-5F
    kSse, kSse, kSse, kSse, kSse, kSse, kSse, kSse,
    // 0F 60-67
    kSse, kSse, kSse, kSse, kSse, kSse, kSse, kSse,
    // 0F 68-6F
    kSse, kSse, kSse, kSse, kSse, kSse, kSse, kSse,
    // 0F 70-77
    kSse, kSse, kSse, kSse, kSse, kSse, kSse, Op("emms"),
    // 0F 78-7F
    kSse, kSse, kUd, kUd, kSse, kSse, kSse, kSse,
    // 0F 80-87
    Op("jo", F::Jz), Op("jno", F::Jz), Op("jc", F::Jz), Op("jnc", F::Jz),
    Op("jz", F::Jz), Op("jnz", F::Jz), Op("jbe", F::Jz), Op("ja", F::Jz),
    // 0F 88-8F
    Op("js", F::Jz), Op("jns", F::Jz), Op("jp", F::Jz), Op("jnp", F::Jz),
    Op("jl", F::Jz), Op("jge", F::Jz), Op("jle", F::Jz), Op("jg", F::Jz),
    // 0F 90-97
    Op("seto", F::Eb), Op("setno", F::Eb), Op("setc", F::Eb), Op("setnc", F::Eb),
    Op("setz", F::Eb), Op("setnz", F::Eb), Op("setbe", F::Eb), Op("seta", F::Eb),
    // 0F 98-9F
    Op("sets", F::Eb), Op("setns", F::Eb), Op("setp", F::Eb), Op("setnp", F::Eb),
    Op("setl", F::Eb), Op("setge", F::Eb), Op("setle", F::Eb), Op("setg", F::Eb),
    // 0F A0-A7
    Op("push", F::Zs), Op("pop", F::Zs), Op("cpuid"), Op("bt", F::Ev_Gv),
    Op("shld", F::Ev_Gv_Iub), Op("shld", F::Ev_Gv_CL), kSse, kSse,
    // 0F A8-AF
    Op("push", F::Zs), Op("pop", F::Zs), Op("rsm"), Op("bts", F::Ev_Gv, kLk),
    Op("shrd", F::Ev_Gv_Iub), Op("shrd", F::Ev_Gv_CL), kSse, Op("imul", F::Gv_Ev),
    // 0F B0-B7
    Op("cmpxchg", F::Eb_Gb, kLk), Op("cmpxchg", F::Ev_Gv, kLk), Op("lss", F::Gv_Mp), Op("btr", F::Ev_Gv, kLk),
    Op("lfs", F::Gv_Mp), Op("lgs", F::Gv_Mp), Op("movzx", F::Gv_Eb, kSz), Op("movzx", F::Gv_Ew, kSz),
    // 0F B8-BF
    kSse, Op("ud1", F::Gv_Ev), Group(kGroup0FBA), Op("btc", F::Ev_Gv, kLk),
    kSse, kSse, Op("movsx", F::Gv_Eb, kSz), Op("movsx", F::Gv_Ew, kSz),
    // 0F C0-C7
    Op("xadd", F::Eb_Gb, kLk), Op("xadd", F::Ev_Gv, kLk), kSse, Op("movnti", F::M_Gy),
    kSse, kSse, kSse, kSse,
    // 0F C8-CF
    Op("bswap", F::Zv), Op("bswap", F::Zv), Op("bswap", F::Zv), Op("bswap", F::Zv),
    Op("bswap", F::Zv), Op("bswap", F::Zv), Op("bswap", F::Zv), Op("bswap", F::Zv),
    // 0F D0-D7
    kSse, kSse, kSse, kSse, kSse, kSse, kSse, kSse,
    // 0F D8-DF
    kSse, kSse, kSse, kSse, kSse, kSse, kSse, kSse,
    // 0F E0-E7
    kSse, kSse, kSse, kSse, kSse, kSse, kSse, kSse,
    // 0F E8-EF
    kSse, kSse, kSse, kSse, kSse, kSse, kSse, kSse,
    // 0F F0-F7
    kSse, kSse, kSse, kSse, kSse, kSse, kSse, kSse,
    // 0F F8-FF
    kSse, kSse, kSse, kSse, kSse, kSse, kSse, Op("ud0", F::Gv_Ev),
};

// A cell the initializer leaves out is value-initialized to 0. If a row is dropped, the list falls
// short of 256 and the tail is zero-filled. This assertion then fails at compile time, before the
// map can shift every later opcode onto the wrong entry.
static_assert(AllCellsFilled(kOneByteMap) && AllCellsFilled(kTwoByteMap));

}  // namespace opcode
}  // namespace kv
