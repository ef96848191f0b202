// The operand-method and operand-form tables of the x86 decoder.
//
// A method is one way to decode one operand: an addressing kind (what the
// operand is and where its bytes come from) and a size code (how big it is,
// often depending on the operand size or the mode). A form is the list of up
// to four methods of an instruction's operands in text order; an opcode entry
// names its form, and its operand count is the number of methods in the form.
//
// The enumerators spell the map notation: kind letter, then size letter (Ev:
// r/m, operand size; Gb: register, byte; Iz: immediate, 2 or 4 bytes). Rows
// past the ones the one-byte and two-byte maps use carry SSE and MMX operands
// for the selection table; the vector rows (simd_rows.h) have methods of
// their own, with the kinds and size codes added below. Method codes above
// 100 read as kind 0 (no operand).
#pragma once

#include <cstdint>

namespace kv {

// Addressing kinds (first byte of a method).
enum : std::uint8_t {
  kKindNone = 0,       // no operand
  kKindFarPointer = 1,  // A: selector:offset in the instruction
  kKindControl = 2,    // C: control register reg
  kKindDebug = 3,      // D: debug register reg
  kKindRm = 4,         // E: general register or memory by ModRM
  kKindReg = 5,        // G: general register reg
  kKindVexReg = 6,     // H/B: register from VEX.vvvv
  kKindImm = 7,        // I: immediate, sign-extended
  kKindImmFull = 8,    // I: immediate of the full operand size
  kKindImmPlain = 9,   // Iu: immediate shown unsigned
  kKindRelative = 10,  // J: branch displacement
  kKindImmReg = 11,    // L: SSE register in bits 7-4 of an immediate byte
  kKindMem = 12,       // M: memory only
  kKindMmxRm = 13,     // N: MMX register rm
  kKindOffset = 14,    // O: direct offset of the address size
  kKindMmxReg = 15,    // P: MMX register reg
  kKindMmxRmMem = 16,  // Q: MMX register or memory
  kKindRegRm = 17,     // R: general register rm
  kKindSegReg = 18,    // S: segment register reg
  kKindTestReg = 19,   // T: test register reg
  kKindSseRm = 20,     // U: SSE register rm
  kKindSseReg = 21,    // V: SSE register reg
  kKindSseRmMem = 22,  // W: SSE register or memory
  kKindSt0 = 23,       // ST: st(0)
  kKindSti = 24,       // STi: st(rm)
  kKindConstant = 25,  // 1, 3: the size byte is the value
  kKindString = 26,    // [str]: string instruction, no operand shown
  kKindAccumulator = 27,  // AL, rAX
  kKindAxModrm = 28,   // AX standing for the ModRM byte of DF E0
  kKindCl = 29,        // CL
  kKindDx = 30,        // DX
  kKindOpcodeSeg = 31,  // Zs: segment register in opcode bits 5-3
  kKindOpcodeReg = 32,  // Zb, Zv, Zz: general register in opcode bits 2-0
  kKindHideA0A = 33,   // [a0A]: hides the aam/aad operand when it is 0A
  kKindService = 34,   // svc: VxD service pair
  kKindCount = 35,
};

// Kinds that only the vector-instruction methods use (simd_rows.h); they
// stand after the kinds of the operand-method table.
enum : std::uint8_t {
  kKindMaskReg = 35,     // opmask register k0-k7 from ModRM.reg
  kKindMaskVvvv = 36,    // opmask register from VEX.vvvv
  kKindMaskRm = 37,      // opmask register from ModRM.rm (register form only)
  kKindMaskRmMem = 38,   // opmask register from ModRM.rm, or memory
  kKindVsib = 39,        // memory with a vector index register (gathers, scatters)
};

// Size codes (second byte of a method).
enum : std::uint8_t {
  kSizeNone = 0,
  kSizeByte = 2,        // b
  kSizeDword = 4,       // d
  kSizeOword = 5,       // o: 16 bytes (also 7, 9, 13, 14, 18)
  kSizeFarPointer = 6,  // p
  kSizeOwordPs = 7,
  kSizeOwordPd = 9,
  kSizeQword = 10,      // q
  kSizeYmm = 11,        // 32 bytes
  kSizeOwordDq = 13,
  kSizeOwordX = 14,
  kSizeOperand = 16,    // v
  kSizeWord = 17,       // w
  kSizeOwordU = 18,
  kSizeSingle = 19,     // 4 bytes
  kSizeWordOrDword = 20,  // z
  kSizeTbyte = 21,      // t
  kSizeNative = 22,     // n: 4 or 8 by mode
  kSizeDwordOrQword = 23,  // y
  // Sizes of the vector-instruction methods (simd_rows.h), which depend on
  // the vector length (16, 32 or 64 bytes; 16 outside VEX and EVEX) or on W.
  kSizeVector = 24,        // the vector length
  kSizeHalfVector = 25,    // half of it
  kSizeQuarterVector = 26,
  kSizeEighthVector = 27,
  kSizeDupVector = 28,     // 8 at 16 bytes, else the vector length (movddup)
  kSizeScalarByW = 29,     // 4 with W0, 8 with W1
  kSizeDoubleOperand = 30, // 16 with operand size 8, else 8 (cmpxchg8b/16b)
  kSizeVsibDword = 31,     // gather element by W, index of dwords
  kSizeVsibQword = 32,     // gather element by W, index of qwords
  kSizeRegOrByte = 33,     // a 32/64-bit register, or a byte of memory (pextrb)
  kSizeRegOrWord = 34,     // a 32/64-bit register, or a word of memory (pextrw)
};

// Operand methods: rows of kOperandMethods, named in the map notation; the
// enumerator and the row come from one list.
#define KV_OPERAND_METHODS(X) \
  X(None, kKindNone, kSizeNone) \
  X(Eb, kKindRm, kSizeByte) \
  X(Ew, kKindRm, kSizeWord) \
  X(Ed, kKindRm, kSizeDword) \
  X(Eq, kKindRm, kSizeQword) \
  X(Ev, kKindRm, kSizeOperand) \
  X(Ey, kKindRm, kSizeDwordOrQword) \
  X(Ep, kKindRm, kSizeFarPointer) \
  X(Gb, kKindReg, kSizeByte) \
  X(Gw, kKindReg, kSizeWord) \
  X(Gd, kKindReg, kSizeDword) \
  X(Gq, kKindReg, kSizeQword) \
  X(Gv, kKindReg, kSizeOperand) \
  X(Gz, kKindReg, kSizeWordOrDword) \
  X(Gy, kKindReg, kSizeDwordOrQword) \
  X(M, kKindMem, kSizeNone) \
  X(Mb, kKindMem, kSizeByte) \
  X(Mw, kKindMem, kSizeWord) \
  X(Md, kKindMem, kSizeDword) \
  X(Mq, kKindMem, kSizeQword) \
  X(Mo, kKindMem, kSizeOword) \
  X(Mt, kKindMem, kSizeTbyte) \
  X(Mp, kKindMem, kSizeFarPointer) \
  X(My, kKindMem, kSizeDwordOrQword) \
  X(Mx, kKindMem, kSizeYmm) \
  X(Ib, kKindImm, kSizeByte) \
  X(Iw, kKindImm, kSizeWord) \
  X(Iz, kKindImm, kSizeWordOrDword) \
  X(Iv, kKindImmFull, kSizeOperand) \
  X(Iub, kKindImmPlain, kSizeByte) \
  X(Iuw, kKindImmPlain, kSizeWord) \
  X(Jb, kKindRelative, kSizeByte) \
  X(Jz, kKindRelative, kSizeWordOrDword) \
  X(Ap, kKindFarPointer, kSizeFarPointer) \
  X(C, kKindControl, kSizeNative) \
  X(D, kKindDebug, kSizeNative) \
  X(T, kKindTestReg, kSizeDword) \
  X(Rn, kKindRegRm, kSizeNative) \
  X(Rv, kKindRegRm, kSizeOperand) \
  X(Rw, kKindRegRm, kSizeWord) \
  X(Rd, kKindRegRm, kSizeDword) \
  X(Ry, kKindRegRm, kSizeDwordOrQword) \
  X(Rq, kKindRegRm, kSizeQword) \
  X(Sw, kKindSegReg, kSizeWord) \
  X(Ob, kKindOffset, kSizeByte) \
  X(Ov, kKindOffset, kSizeOperand) \
  X(ST, kKindSt0, kSizeNone) \
  X(STi, kKindSti, kSizeNone) \
  X(One, kKindConstant, 1) \
  X(Three, kKindConstant, 3) \
  X(Str, kKindString, kSizeNone) \
  X(AL, kKindAccumulator, kSizeByte) \
  X(rAX, kKindAccumulator, kSizeOperand) \
  X(AX, kKindAxModrm, kSizeWord) \
  X(CL, kKindCl, kSizeByte) \
  X(DX, kKindDx, kSizeWord) \
  X(Zs, kKindOpcodeSeg, kSizeWord) \
  X(Zb, kKindOpcodeReg, kSizeByte) \
  X(Zv, kKindOpcodeReg, kSizeOperand) \
  X(Zz, kKindOpcodeReg, kSizeWordOrDword) \
  X(A0A, kKindHideA0A, kSizeNone) \
  X(Svc, kKindService, kSizeNone) \
  X(Pd, kKindMmxReg, kSizeDword) \
  X(Pq, kKindMmxReg, kSizeQword) \
  X(Qd, kKindMmxRmMem, kSizeDword) \
  X(Qq, kKindMmxRmMem, kSizeQword) \
  X(Nq, kKindMmxRm, kSizeQword) \
  X(Vo, kKindSseReg, kSizeOword) \
  X(Vq, kKindSseReg, kSizeQword) \
  X(Vd, kKindSseReg, kSizeDword) \
  X(Vx, kKindSseReg, kSizeYmm) \
  X(Wo, kKindSseRmMem, kSizeOword) \
  X(Wq, kKindSseRmMem, kSizeQword) \
  X(Wd, kKindSseRmMem, kSizeDword) \
  X(Ww, kKindSseRmMem, kSizeWord) \
  X(Wb, kKindSseRmMem, kSizeByte) \
  X(Wx, kKindSseRmMem, kSizeYmm) \
  X(Uo, kKindSseRm, kSizeOword) \
  X(Uq, kKindSseRm, kSizeQword) \
  X(Ux, kKindSseRm, kSizeYmm) \
  X(Lo, kKindImmReg, kSizeOword) \
  X(Lx, kKindImmReg, kSizeYmm) \
  X(Ho, kKindVexReg, kSizeOword) \
  X(Hx, kKindVexReg, kSizeYmm) \
  X(Hq, kKindVexReg, kSizeQword) \
  X(Hd, kKindVexReg, kSizeDword) \
  X(By, kKindVexReg, kSizeDwordOrQword) \
  X(Vps, kKindSseReg, kSizeOwordPs) \
  X(Vpd, kKindSseReg, kSizeOwordPd) \
  X(Vss, kKindSseReg, kSizeSingle) \
  X(Wps, kKindSseRmMem, kSizeOwordPs) \
  X(Wpd, kKindSseRmMem, kSizeOwordPd) \
  X(Wss, kKindSseRmMem, kSizeSingle) \
  X(Ups, kKindSseRm, kSizeOwordPs) \
  X(Upd, kKindSseRm, kSizeOwordPd) \
  X(Mps, kKindMem, kSizeOwordPs) \
  X(Mpd, kKindMem, kSizeOwordPd) \
  X(Mdq, kKindMem, kSizeOwordDq) \
  X(Vdq, kKindSseReg, kSizeOwordDq) \
  X(Wdq, kKindSseRmMem, kSizeOwordDq) \
  X(Udq, kKindSseRm, kSizeOwordU)

struct OperandMethod {
  std::uint8_t kind;
  std::uint8_t sizeCode;
};

#define KV_METHOD_NAME(name, kind, size) name,
enum class M : std::uint8_t { KV_OPERAND_METHODS(KV_METHOD_NAME) Count };

inline constexpr int kOperandMethodCount = 101;
static_assert(static_cast<int>(M::Count) == kOperandMethodCount);

#define KV_METHOD_ROW(name, kind, size) {kind, size},
inline constexpr OperandMethod kOperandMethods[kOperandMethodCount] = {
    KV_OPERAND_METHODS(KV_METHOD_ROW)};

#undef KV_METHOD_NAME
#undef KV_METHOD_ROW
#undef KV_OPERAND_METHODS

constexpr OperandMethod MethodOf(std::uint8_t code) {
  return code < kOperandMethodCount ? kOperandMethods[code] : OperandMethod{kKindNone, kSizeNone};
}

// Operand forms: rows of kOperandForms. Each form is named by its methods
// joined with '_' (Ev_Gv_Iub: Ev, Gv, Iub), and the enumerator and the row are
// made from one list, so a name always tells its row. The forms up to Gy_Ey
// serve the one-byte and two-byte maps, the groups, x87 and the selections.
#define KV_OPERAND_FORMS(X0, X1, X2, X3, X4) \
  X0(None) X2(Eb, Gb) X2(Ev, Gv) X2(Gb, Eb) X2(Gv, Ev) X2(AL, Ib) X2(rAX, Iz) X1(Zs) X1(Zz) \
  X1(Zv) X2(Gv, M) X1(Iz) X3(Gv, Ev, Iz) X1(Ib) X3(Gv, Ev, Ib) X1(Str) X1(Jb) X1(Jz) X2(Eb, Ib) \
  X2(Ev, Iz) X2(Ev, Ib) X2(Ew, Gw) X2(Gv, Ed) X2(Ev, Sw) X2(Sw, Ev) X2(Zv, rAX) \
  X1(Ap) X2(AL, Ob) X2(rAX, Ov) X2(Ob, AL) X2(Ov, rAX) X2(Zb, Ib) X2(Zv, Iv) X2(Eb, Iub) \
  X2(Ev, Iub) X1(Iuw) X2(Gz, Mp) X2(Iuw, Iub) X1(Three) X1(Iub) X1(Svc) X2(Ib, A0A) X2(Eb, One) \
  X2(Ev, One) X2(Eb, CL) X2(Ev, CL) X2(AL, Iub) X2(rAX, Iub) X2(Iub, AL) X2(Iub, rAX) \
  X2(AL, DX) X2(rAX, DX) X2(DX, AL) X2(DX, rAX) X1(Eb) X1(Ev) X1(Ep) X2(Gv, Ew) X2(Pq, Qq) \
  X2(Rn, C) X2(Rn, D) X2(C, Rn) X2(D, Rn) X2(Rn, T) X2(T, Rn) X3(Ev, Gv, Iub) X3(Ev, Gv, CL) \
  X2(Gv, Mp) X2(Gv, Eb) X2(M, Gy) X1(Mw) X1(Rv) X1(Rw) X1(M) X1(Mb) X1(Md) X1(Mq) X1(Mt) \
  X2(ST, STi) X1(STi) X2(STi, ST) X1(AX) X1(Mo) X1(Ew) X2(Pq, Ed) \
  X2(Pq, Eq) X2(Ed, Pq) X2(Eq, Pq) X2(Vo, Ed) X2(Vo, Eq) X2(Ed, Vo) X2(Eq, Vo) X3(Ed, Vo, Iub) \
  X3(Eq, Vo, Iub) X3(Vo, Ed, Iub) X3(Vo, Eq, Iub) X2(Gy, Ey) \
  /* Forms of the mandatory-prefix, 0F 38, 0F 3A and VEX maps. */ \
  X2(Vps, Wps) X2(Vpd, Wpd) X2(Vss, Wss) X2(Vq, Wq) X2(Wps, Vps) X2(Wpd, Vpd) X2(Wss, Vss) \
  X2(Wq, Vq) X2(Vo, Wo) X2(Wo, Vo) X2(Vo, Mo) X2(Mo, Vo) X2(Vq, Mq) X2(Mq, Vq) \
  X3(Vps, Wps, Iub) X3(Vpd, Wpd, Iub) X3(Vss, Wss, Iub) X3(Vq, Wq, Iub) X3(Vo, Wo, Iub) \
  X2(Gd, Ups) X2(Gd, Upd) X2(Gd, Uo) X2(Gd, Nq) X2(Vps, Qq) X2(Vpd, Qq) X2(Pq, Wps) X2(Pq, Wpd) \
  X2(Gy, Wss) X2(Gy, Wq) X2(Vss, Ey) X2(Vq, Ey) X2(Vpd, Wq) X2(Vps, Wpd) X2(Vo, Uo) X2(Pq, Qd) \
  X3(Pq, Qq, Iub) X2(Nq, Iub) X2(Uo, Iub) X2(Mq, Pq) X2(Pq, Nq) X2(Vo, Nq) X2(Pq, Uo) \
  X2(Vo, Wq) X2(Vo, Wd) X2(Vo, Ww) X2(Vd, Wd) X3(Gd, Uo, Iub) X3(Pq, Ey, Iub) X3(Vo, Ey, Iub) \
  X3(Ey, Vo, Iub) X3(Vo, Wo, Lo) X2(Vo, Mq) X2(Mq, Vo) X3(Vo, Uo, Iub) X2(Gy, My) X2(My, Gy) \
  X2(Gd, Eb) X2(Gd, Ey) X2(Vo, Wb) X3(Eb, Vo, Iub) X3(Vo, Eb, Iub) X3(Vps, Wps, Lo) \
  X2(Mdq, Vdq) X2(Vdq, Mdq) X2(Vdq, Wdq) X2(Wdq, Vdq) X2(Udq, Iub) X2(Gd, Udq) X2(Mps, Vps) \
  X2(Mpd, Vpd) X3(Vx, Hx, Wx) X4(Vx, Hx, Wx, Iub) X2(Vx, Wx) X2(Wx, Vx) X4(Vx, Hx, Wx, Lx) \
  X3(Vo, Ho, Wo) X3(Vo, Ho, Wss) X3(Vo, Ho, Wq) X4(Vo, Ho, Wo, Iub) X3(Vx, Wx, Iub) X2(Vx, Mx) \
  X2(Mx, Vx) X3(Vx, Hx, Mx) X3(Mx, Hx, Vx) X3(Vo, Hx, Wx) X3(Vx, Ho, Wo) X2(Vo, Wx) \
  X3(Wo, Vx, Iub) X4(Vx, Hx, Wo, Iub) X3(Gy, By, Ey) X3(Gy, Ey, By) X2(By, Ey) X3(Gy, Ey, Iub) \
  X3(Vo, Ho, Ey) X4(Vo, Ho, Ey, Iub) X2(Vx, Ux) X2(Gd, Ux) X3(Vx, Hx, Ux) X3(Hx, Ux, Iub) \
  X2(Vx, Mo) X2(Vx, Md) X2(Vx, Mq) X2(Vx, Wd) X2(Vx, Wq) X2(Vx, Wo) X3(Vo, Ho, Uo) \
  X3(Hq, Uo, Iub) X2(Ey, Vo) X2(Vo, Ey) X3(Vps, Hx, Wps) X3(Vpd, Hx, Wpd) X3(Vss, Hd, Wss) \
  X3(Vq, Hq, Wq) X2(Gy, Wx) X3(Vo, Ho, Wd) X3(Vq, Hq, Mq) X2(Md, Vo)

#define KV_FORM_NAME0(a) a,
#define KV_FORM_NAME1(a) a,
#define KV_FORM_NAME2(a, b) a##_##b,
#define KV_FORM_NAME3(a, b, c) a##_##b##_##c,
#define KV_FORM_NAME4(a, b, c, d) a##_##b##_##c##_##d,
enum class F : std::uint8_t {
  KV_OPERAND_FORMS(KV_FORM_NAME0, KV_FORM_NAME1, KV_FORM_NAME2, KV_FORM_NAME3, KV_FORM_NAME4)
  Count,
};

inline constexpr int kOperandFormCount = 214;
static_assert(static_cast<int>(F::Count) == kOperandFormCount);

#define KV_FORM_ROW0(a) {},
#define KV_FORM_ROW1(a) {M::a},
#define KV_FORM_ROW2(a, b) {M::a, M::b},
#define KV_FORM_ROW3(a, b, c) {M::a, M::b, M::c},
#define KV_FORM_ROW4(a, b, c, d) {M::a, M::b, M::c, M::d},
inline constexpr M kOperandForms[kOperandFormCount][4] = {
  KV_OPERAND_FORMS(KV_FORM_ROW0, KV_FORM_ROW1, KV_FORM_ROW2, KV_FORM_ROW3, KV_FORM_ROW4)
};

#undef KV_FORM_NAME0
#undef KV_FORM_NAME1
#undef KV_FORM_NAME2
#undef KV_FORM_NAME3
#undef KV_FORM_NAME4
#undef KV_FORM_ROW0
#undef KV_FORM_ROW1
#undef KV_FORM_ROW2
#undef KV_FORM_ROW3
#undef KV_FORM_ROW4
#undef KV_OPERAND_FORMS

// The operand count of a form: its methods before the first None.
constexpr std::uint32_t FormOperandCount(F form) {
  std::uint32_t count = 0;
  while (count < 4 && kOperandForms[static_cast<int>(form)][count] != M::None) ++count;
  return count;
}

}  // namespace kv
