// The source table of the vector and mandatory-prefix instructions: one line
// per instruction form, read at compile time by simd_rows.h.
//
//   ENCODINGS MAP OPCODE PREFIXES NAME OPERANDS [MARKS...]
//
// ENCODINGS  letters: L legacy (no VEX), V VEX, E EVEX, X XOP. A line with L
//            names the legacy mnemonic; its VEX and EVEX forms take the same
//            name with a leading 'v'. A line without L names its mnemonic in full.
// MAP        0F, 38 (0F 38), 3A (0F 3A), X8, X9, XA (XOP maps 8, 9, A)
// PREFIXES   the mandatory prefix (VEX/EVEX pp): NP, 66, F3, F2, joined by '+',
//            or * for any
// NAME       "a/b" is a pair by W: a with W0, b with W1 (REX.W for legacy)
// OPERANDS   methods of operand-tables.h in text order, ',' between, '-' for
//            none. H (VEX.vvvv) operands are left out of the legacy form.
// MARKS      W0 W1: W must be; L0 L1 L2: vector length must be (VEX.L, EVEX
//            L'L); mem / reg: ModRM.mod must be a memory / register form;
//            /n: ModRM.reg must be n; rmN: ModRM.rm must be N; sz: memory
//            operands show their size; str: a string instruction (its repeat
//            prefix is shown); b4 b8 bw: EVEX broadcast of 4, 8 or
//            (W0 4, W1 8) bytes; er: EVEX rounding control; sae: suppress all
//            exceptions; o64 / i64: only / not in 64-bit mode; lk: lockable;
//            nm: no ModRM byte.
//
// Lines of one opcode are tried in their order; the first that matches wins.
#pragma once

#include <string_view>

namespace kv::opcode {

// Lines starting with '#' are section headings and are skipped. "LVE 0F 58 NP addps Vx,Hx,Wx b4
// er" makes one row that is entered under three keys (legacy, VEX and EVEX 0F 58): addps Vx,Wx,
// and vaddps Vx,Hx,Wx in VEX and EVEX. The movss and movsd lines differ only by the reg or mem
// mark. The specific 0F 1E F3 lines stand before "L 0F 1E * nop Ev", whose * mask and lack of
// marks match any prefix and ModRM, so nop wins only when none of them matched.
inline constexpr std::string_view kSimdSource0 = R"(
# ---- 0F map: SSE moves and arithmetic
LVE 0F 10 NP movups Vx,Wx
LVE 0F 10 66 movupd Vx,Wx
LVE 0F 10 F3 movss Vo,Ho,Uo reg
LVE 0F 10 F3 movss Vo,Md mem
LVE 0F 10 F2 movsd Vo,Ho,Uo reg
LVE 0F 10 F2 movsd Vo,Mq mem
LVE 0F 11 NP movups Wx,Vx
LVE 0F 11 66 movupd Wx,Vx
LVE 0F 11 F3 movss Uo,Ho,Vo reg
LVE 0F 11 F3 movss Md,Vo mem
LVE 0F 11 F2 movsd Uo,Ho,Vo reg
LVE 0F 11 F2 movsd Mq,Vo mem
LVE 0F 12 NP movhlps Vo,Ho,Uo reg
LVE 0F 12 NP movlps Vo,Ho,Mq mem
LVE 0F 12 66 movlpd Vo,Ho,Mq mem
LVE 0F 12 F3 movsldup Vx,Wx
LVE 0F 12 F2 movddup Vx,Wdup
LVE 0F 13 NP movlps Mq,Vo mem
LVE 0F 13 66 movlpd Mq,Vo mem
LVE 0F 14 NP unpcklps Vx,Hx,Wx b4
LVE 0F 14 66 unpcklpd Vx,Hx,Wx b8
LVE 0F 15 NP unpckhps Vx,Hx,Wx b4
LVE 0F 15 66 unpckhpd Vx,Hx,Wx b8
LVE 0F 16 NP movlhps Vo,Ho,Uo reg
LVE 0F 16 NP movhps Vo,Ho,Mq mem
LVE 0F 16 66 movhpd Vo,Ho,Mq mem
LVE 0F 16 F3 movshdup Vx,Wx
LVE 0F 17 NP movhps Mq,Vo mem
LVE 0F 17 66 movhpd Mq,Vo mem
L   0F 1E F3 endbr64 - reg /7 rm2
L   0F 1E F3 endbr32 - reg /7 rm3
L   0F 1E F3 rdsspd/rdsspq Ry reg /1
L   0F 1E * nop Ev
LVE 0F 28 NP movaps Vx,Wx
LVE 0F 28 66 movapd Vx,Wx
LVE 0F 29 NP movaps Wx,Vx
LVE 0F 29 66 movapd Wx,Vx
L   0F 2A NP cvtpi2ps Vo,Qq
L   0F 2A 66 cvtpi2pd Vo,Qq
LVE 0F 2A F3 cvtsi2ss Vo,Ho,Ey sz er
LVE 0F 2A F2 cvtsi2sd Vo,Ho,Ey sz er
LVE 0F 2B NP movntps Mx,Vx
LVE 0F 2B 66 movntpd Mx,Vx
L   0F 2C NP cvttps2pi Pq,Wq
L   0F 2C 66 cvttpd2pi Pq,Wo
LVE 0F 2C F3 cvttss2si Gy,Wss sae
LVE 0F 2C F2 cvttsd2si Gy,Wq sae
L   0F 2D NP cvtps2pi Pq,Wq
L   0F 2D 66 cvtpd2pi Pq,Wo
LVE 0F 2D F3 cvtss2si Gy,Wss er
LVE 0F 2D F2 cvtsd2si Gy,Wq er
LVE 0F 2E NP ucomiss Vo,Wss sae
LVE 0F 2E 66 ucomisd Vo,Wq sae
LVE 0F 2F NP comiss Vo,Wss sae
LVE 0F 2F 66 comisd Vo,Wq sae
LV  0F 50 NP movmskps Gd,Ux
LV  0F 50 66 movmskpd Gd,Ux
LVE 0F 51 NP sqrtps Vx,Wx b4 er
LVE 0F 51 66 sqrtpd Vx,Wx b8 er
LVE 0F 51 F3 sqrtss Vo,Ho,Wss er
LVE 0F 51 F2 sqrtsd Vo,Ho,Wq er
LV  0F 52 NP rsqrtps Vx,Wx
LV  0F 52 F3 rsqrtss Vo,Ho,Wss
LV  0F 53 NP rcpps Vx,Wx
LV  0F 53 F3 rcpss Vo,Ho,Wss
LVE 0F 54 NP andps Vx,Hx,Wx b4
LVE 0F 54 66 andpd Vx,Hx,Wx b8
LVE 0F 55 NP andnps Vx,Hx,Wx b4
LVE 0F 55 66 andnpd Vx,Hx,Wx b8
LVE 0F 56 NP orps Vx,Hx,Wx b4
LVE 0F 56 66 orpd Vx,Hx,Wx b8
LVE 0F 57 NP xorps Vx,Hx,Wx b4
LVE 0F 57 66 xorpd Vx,Hx,Wx b8
LVE 0F 58 NP addps Vx,Hx,Wx b4 er
LVE 0F 58 66 addpd Vx,Hx,Wx b8 er
LVE 0F 58 F3 addss Vo,Ho,Wss er
LVE 0F 58 F2 addsd Vo,Ho,Wq er
LVE 0F 59 NP mulps Vx,Hx,Wx b4 er
LVE 0F 59 66 mulpd Vx,Hx,Wx b8 er
LVE 0F 59 F3 mulss Vo,Ho,Wss er
LVE 0F 59 F2 mulsd Vo,Ho,Wq er
LVE 0F 5A NP cvtps2pd Vx,Wh b4 sae
LVE 0F 5A 66 cvtpd2ps Vh,Wx b8 er
LVE 0F 5A F3 cvtss2sd Vo,Ho,Wss sae
LVE 0F 5A F2 cvtsd2ss Vo,Ho,Wq er
LV  0F 5B NP cvtdq2ps Vx,Wx
E   0F 5B NP vcvtdq2ps Vx,Wx W0 b4 er
E   0F 5B NP vcvtqq2ps Vh,Wx W1 b8 er
LVE 0F 5B 66 cvtps2dq Vx,Wx b4 er
LVE 0F 5B F3 cvttps2dq Vx,Wx b4 sae
LVE 0F 5C NP subps Vx,Hx,Wx b4 er
LVE 0F 5C 66 subpd Vx,Hx,Wx b8 er
LVE 0F 5C F3 subss Vo,Ho,Wss er
LVE 0F 5C F2 subsd Vo,Ho,Wq er
LVE 0F 5D NP minps Vx,Hx,Wx b4 sae
LVE 0F 5D 66 minpd Vx,Hx,Wx b8 sae
LVE 0F 5D F3 minss Vo,Ho,Wss sae
LVE 0F 5D F2 minsd Vo,Ho,Wq sae
LVE 0F 5E NP divps Vx,Hx,Wx b4 er
LVE 0F 5E 66 divpd Vx,Hx,Wx b8 er
LVE 0F 5E F3 divss Vo,Ho,Wss er
LVE 0F 5E F2 divsd Vo,Ho,Wq er
LVE 0F 5F NP maxps Vx,Hx,Wx b4 sae
LVE 0F 5F 66 maxpd Vx,Hx,Wx b8 sae
LVE 0F 5F F3 maxss Vo,Ho,Wss sae
LVE 0F 5F F2 maxsd Vo,Ho,Wq sae
# ---- 0F map: MMX and SSE2 integer
L   0F 60 NP punpcklbw Pq,Qd
)";

// The 0F 60 NP line ends kSimdSource0 and the 0F 60 66 line opens this part. Parts are joined in
// order, so the rows of that key keep their text order. In "LVE 0F 6E 66 movd/movq Vo,Ey", the
// pair with Ey sets kRowWIsGprSize and gives movd/movq and vmovd/vmovq. E-only lines such as
// vmovdqa32/vmovdqa64 take their names in full. In psrlw Hx,Wx,Ib the legacy form keeps only
// Wx,Ib.
inline constexpr std::string_view kSimdSource1 = R"(
LVE 0F 60 66 punpcklbw Vx,Hx,Wx
L   0F 61 NP punpcklwd Pq,Qd
LVE 0F 61 66 punpcklwd Vx,Hx,Wx
L   0F 62 NP punpckldq Pq,Qd
LVE 0F 62 66 punpckldq Vx,Hx,Wx b4
L   0F 63 NP packsswb Pq,Qq
LVE 0F 63 66 packsswb Vx,Hx,Wx
L   0F 64 NP pcmpgtb Pq,Qq
LV  0F 64 66 pcmpgtb Vx,Hx,Wx
E   0F 64 66 vpcmpgtb KG,Hx,Wx
L   0F 65 NP pcmpgtw Pq,Qq
LV  0F 65 66 pcmpgtw Vx,Hx,Wx
E   0F 65 66 vpcmpgtw KG,Hx,Wx
L   0F 66 NP pcmpgtd Pq,Qq
LV  0F 66 66 pcmpgtd Vx,Hx,Wx
E   0F 66 66 vpcmpgtd KG,Hx,Wx b4
L   0F 67 NP packuswb Pq,Qq
LVE 0F 67 66 packuswb Vx,Hx,Wx
L   0F 68 NP punpckhbw Pq,Qq
LVE 0F 68 66 punpckhbw Vx,Hx,Wx
L   0F 69 NP punpckhwd Pq,Qq
LVE 0F 69 66 punpckhwd Vx,Hx,Wx
L   0F 6A NP punpckhdq Pq,Qq
LVE 0F 6A 66 punpckhdq Vx,Hx,Wx b4
L   0F 6B NP packssdw Pq,Qq
LVE 0F 6B 66 packssdw Vx,Hx,Wx b4
LVE 0F 6C 66 punpcklqdq Vx,Hx,Wx b8
LVE 0F 6D 66 punpckhqdq Vx,Hx,Wx b8
L   0F 6E NP movd/movq Pq,Ey
LVE 0F 6E 66 movd/movq Vo,Ey
L   0F 6F NP movq Pq,Qq
LV  0F 6F 66 movdqa Vx,Wx
LV  0F 6F F3 movdqu Vx,Wx
E   0F 6F 66 vmovdqa32/vmovdqa64 Vx,Wx
E   0F 6F F3 vmovdqu32/vmovdqu64 Vx,Wx
E   0F 6F F2 vmovdqu8/vmovdqu16 Vx,Wx
L   0F 70 NP pshufw Pq,Qq,Ib
LVE 0F 70 66 pshufd Vx,Wx,Ib b4
LVE 0F 70 F3 pshufhw Vx,Wx,Ib
LVE 0F 70 F2 pshuflw Vx,Wx,Ib
L   0F 71 NP psrlw Nq,Ib /2 reg
L   0F 71 NP psraw Nq,Ib /4 reg
L   0F 71 NP psllw Nq,Ib /6 reg
LVE 0F 71 66 psrlw Hx,Wx,Ib /2
LVE 0F 71 66 psraw Hx,Wx,Ib /4
LVE 0F 71 66 psllw Hx,Wx,Ib /6
E   0F 72 66 vprord/vprorq Hx,Wx,Ib /0 bw
E   0F 72 66 vprold/vprolq Hx,Wx,Ib /1 bw
L   0F 72 NP psrld Nq,Ib /2 reg
L   0F 72 NP psrad Nq,Ib /4 reg
L   0F 72 NP pslld Nq,Ib /6 reg
LVE 0F 72 66 psrld Hx,Wx,Ib /2 b4
LV  0F 72 66 psrad Hx,Wx,Ib /4
E   0F 72 66 vpsrad/vpsraq Hx,Wx,Ib /4 bw
LVE 0F 72 66 pslld Hx,Wx,Ib /6 b4
L   0F 73 NP psrlq Nq,Ib /2 reg
L   0F 73 NP psllq Nq,Ib /6 reg
LVE 0F 73 66 psrlq Hx,Wx,Ib /2 b8
LVE 0F 73 66 psrldq Hx,Wx,Ib /3
LVE 0F 73 66 psllq Hx,Wx,Ib /6 b8
LVE 0F 73 66 pslldq Hx,Wx,Ib /7
L   0F 74 NP pcmpeqb Pq,Qq
LV  0F 74 66 pcmpeqb Vx,Hx,Wx
E   0F 74 66 vpcmpeqb KG,Hx,Wx
L   0F 75 NP pcmpeqw Pq,Qq
LV  0F 75 66 pcmpeqw Vx,Hx,Wx
E   0F 75 66 vpcmpeqw KG,Hx,Wx
L   0F 76 NP pcmpeqd Pq,Qq
LV  0F 76 66 pcmpeqd Vx,Hx,Wx
E   0F 76 66 vpcmpeqd KG,Hx,Wx b4
V   0F 77 NP vzeroupper - L0 nm
V   0F 77 NP vzeroall - L1 nm
L   0F 78 NP vmread Ey,Gy
L   0F 78 66 extrq Uo,Ib,Ib /0 reg
L   0F 78 F2 insertq Vo,Uo,Ib,Ib reg
E   0F 78 NP vcvttps2udq/vcvttpd2udq Vx,Wx bw sae
E   0F 78 66 vcvttps2uqq/vcvttpd2uqq Vx,Wx bw sae
E   0F 78 F3 vcvttss2usi Gy,Wss sae
E   0F 78 F2 vcvttsd2usi Gy,Wq sae
L   0F 79 NP vmwrite Gy,Ey
L   0F 79 66 extrq Vo,Uo reg
L   0F 79 F2 insertq Vo,Uo reg
E   0F 79 NP vcvtps2udq/vcvtpd2udq Vx,Wx bw er
E   0F 79 66 vcvtps2uqq/vcvtpd2uqq Vx,Wx bw er
E   0F 79 F3 vcvtss2usi Gy,Wss er
E   0F 79 F2 vcvtsd2usi Gy,Wq er
E   0F 7A 66 vcvttps2qq/vcvttpd2qq Vx,Wx bw sae
E   0F 7A F3 vcvtudq2pd/vcvtuqq2pd Vx,Wx bw er
E   0F 7A F2 vcvtudq2ps/vcvtuqq2ps Vx,Wx bw er
E   0F 7B 66 vcvtps2qq/vcvtpd2qq Vx,Wx bw er
E   0F 7B F3 vcvtusi2ss Vo,Ho,Ey er
E   0F 7B F2 vcvtusi2sd Vo,Ho,Ey er
LV  0F 7C 66 haddpd Vx,Hx,Wx
LV  0F 7C F2 haddps Vx,Hx,Wx
LV  0F 7D 66 hsubpd Vx,Hx,Wx
LV  0F 7D F2 hsubps Vx,Hx,Wx
L   0F 7E NP movd/movq Ey,Pq
LVE 0F 7E 66 movd/movq Ey,Vo
LVE 0F 7E F3 movq Vo,Wq
L   0F 7F NP movq Qq,Pq
LV  0F 7F 66 movdqa Wx,Vx
LV  0F 7F F3 movdqu Wx,Vx
E   0F 7F 66 vmovdqa32/vmovdqa64 Wx,Vx
E   0F 7F F3 vmovdqu32/vmovdqu64 Wx,Vx
E   0F 7F F2 vmovdqu8/vmovdqu16 Wx,Vx
# ---- 0F map: opmask instructions (VEX)
V   0F 41 NP kandw/kandq KG,KH,KU L1 reg
V   0F 41 66 kandb/kandd KG,KH,KU L1 reg
V   0F 42 NP kandnw/kandnq KG,KH,KU L1 reg
V   0F 42 66 kandnb/kandnd KG,KH,KU L1 reg
)";

// Within 0F AE, lines with a specific prefix stand before the * lines. So 66 with /6 and a memory
// ModRM picks clwb before xsaveopt, and F3 with /5 and a register ModRM picks incsspd/incsspq
// before lfence. "NP+66+F2 bsf" has mask 11, so F3 at 0F BC reaches only tzcnt. The
// cmpxchg8b/cmpxchg16b pair gets no kRowWIsGprSize because Mcx is sized kSizeDoubleOperand.
// kunpckbw is a single name whose W0 mark sets w to 1.
inline constexpr std::string_view kSimdSource2 = R"(
V   0F 44 NP knotw/knotq KG,KU L0 reg
V   0F 44 66 knotb/knotd KG,KU L0 reg
V   0F 45 NP korw/korq KG,KH,KU L1 reg
V   0F 45 66 korb/kord KG,KH,KU L1 reg
V   0F 46 NP kxnorw/kxnorq KG,KH,KU L1 reg
V   0F 46 66 kxnorb/kxnord KG,KH,KU L1 reg
V   0F 47 NP kxorw/kxorq KG,KH,KU L1 reg
V   0F 47 66 kxorb/kxord KG,KH,KU L1 reg
V   0F 4A NP kaddw/kaddq KG,KH,KU L1 reg
V   0F 4A 66 kaddb/kaddd KG,KH,KU L1 reg
V   0F 4B NP kunpckwd/kunpckdq KG,KH,KU L1 reg
V   0F 4B 66 kunpckbw KG,KH,KU L1 reg W0
V   0F 90 NP kmovw/kmovq KG,KWw L0
V   0F 90 66 kmovb/kmovd KG,KWb L0
V   0F 91 NP kmovw/kmovq Mw,KG L0 mem
V   0F 91 66 kmovb/kmovd Mb,KG L0 mem
V   0F 92 NP kmovw KG,Rd L0 reg W0
V   0F 92 66 kmovb KG,Rd L0 reg W0
V   0F 92 F2 kmovd/kmovq KG,Ry L0 reg
V   0F 93 NP kmovw Gd,KU L0 reg W0
V   0F 93 66 kmovb Gd,KU L0 reg W0
V   0F 93 F2 kmovd/kmovq Gy,KU L0 reg
V   0F 98 NP kortestw/kortestq KG,KU L0 reg
V   0F 98 66 kortestb/kortestd KG,KU L0 reg
V   0F 99 NP ktestw/ktestq KG,KU L0 reg
V   0F 99 66 ktestb/ktestd KG,KU L0 reg
# ---- 0F map: the rest
V   0F AE NP vldmxcsr Md /2 mem
V   0F AE NP vstmxcsr Md /3 mem
L   0F AE F3 rdfsbase Ry /0 reg o64
L   0F AE F3 rdgsbase Ry /1 reg o64
L   0F AE F3 wrfsbase Ry /2 reg o64
L   0F AE F3 wrgsbase Ry /3 reg o64
L   0F AE 66 clwb Mb /6 mem
L   0F AE 66 clflushopt Mb /7 mem
L   0F AE F3 incsspd/incsspq Ry /5 reg
L   0F AE F3 umonitor Rn /6 reg
L   0F AE F2 umwait Rd /6 reg
L   0F AE 66 tpause Rd /6 reg
L   0F AE F3 clrssbsy Mq /6 mem
L   0F AE F3 ptwrite Ey /4 mem sz
L   0F AE * fxsave M /0 mem
L   0F AE * fxrstor M /1 mem
L   0F AE * ldmxcsr Md /2 mem
L   0F AE * stmxcsr Md /3 mem
L   0F AE * xsave M /4 mem
L   0F AE * xrstor M /5 mem
L   0F AE * xsaveopt M /6 mem
L   0F AE * clflush Mb /7 mem
L   0F AE * lfence - /5 reg
L   0F AE * mfence - /6 reg
L   0F AE * sfence - /7 reg
L   0F A6 * montmul - reg /0 rm0 str
L   0F A6 * xsha1 - reg /1 rm0 str
L   0F A6 * xsha256 - reg /2 rm0 str
L   0F A7 * xstore - reg /0 rm0 str
L   0F A7 * xcrypt_ecb - reg /1 rm0 str
L   0F A7 * xcrypt_cbc - reg /2 rm0 str
L   0F A7 * xcrypt_ctr - reg /3 rm0 str
L   0F A7 * xcrypt_cfb - reg /4 rm0 str
L   0F A7 * xcrypt_ofb - reg /5 rm0 str
L   0F B8 F3 popcnt Gv,Ev
L   0F BC F3 tzcnt Gv,Ev
L   0F BC NP+66+F2 bsf Gv,Ev
L   0F BD F3 lzcnt Gv,Ev
L   0F BD NP+66+F2 bsr Gv,Ev
LV  0F C2 NP cmpps Vx,Hx,Wx,Ib
LV  0F C2 66 cmppd Vx,Hx,Wx,Ib
LV  0F C2 F3 cmpss Vo,Ho,Wss,Ib
LV  0F C2 F2 cmpsd Vo,Ho,Wq,Ib
E   0F C2 NP vcmpps KG,Hx,Wx,Ib b4 sae
E   0F C2 66 vcmppd KG,Hx,Wx,Ib b8 sae
E   0F C2 F3 vcmpss KG,Ho,Wss,Ib sae
E   0F C2 F2 vcmpsd KG,Ho,Wq,Ib sae
L   0F C4 NP pinsrw Pq,Edw,Ib
LVE 0F C4 66 pinsrw Vo,Ho,Edw,Ib
L   0F C5 NP pextrw Gd,Nq,Ib reg
LVE 0F C5 66 pextrw Gd,Uo,Ib reg
LVE 0F C6 NP shufps Vx,Hx,Wx,Ib b4
LVE 0F C6 66 shufpd Vx,Hx,Wx,Ib b8
L   0F C7 * cmpxchg8b/cmpxchg16b Mcx /1 mem sz lk
L   0F C7 NP xrstors M /3 mem
L   0F C7 NP xsavec M /4 mem
L   0F C7 NP xsaves M /5 mem
L   0F C7 NP vmptrld Mq /6 mem
L   0F C7 66 vmclear Mq /6 mem
L   0F C7 F3 vmxon Mq /6 mem
L   0F C7 NP vmptrst Mq /7 mem
L   0F C7 NP+66 rdrand Rv /6 reg
L   0F C7 NP+66 rdseed Rv /7 reg
L   0F C7 F3 rdpid Rn /7 reg
LV  0F D0 66 addsubpd Vx,Hx,Wx
LV  0F D0 F2 addsubps Vx,Hx,Wx
L   0F D1 NP psrlw Pq,Qq
LVE 0F D1 66 psrlw Vx,Hx,Wo
L   0F D2 NP psrld Pq,Qq
LVE 0F D2 66 psrld Vx,Hx,Wo
L   0F D3 NP psrlq Pq,Qq
LVE 0F D3 66 psrlq Vx,Hx,Wo
L   0F D4 NP paddq Pq,Qq
LVE 0F D4 66 paddq Vx,Hx,Wx b8
L   0F D5 NP pmullw Pq,Qq
LVE 0F D5 66 pmullw Vx,Hx,Wx
LVE 0F D6 66 movq Wq,Vo
L   0F D6 F3 movq2dq Vo,Nq reg
L   0F D6 F2 movdq2q Pq,Uq reg
L   0F D7 NP pmovmskb Gd,Nq reg
LV  0F D7 66 pmovmskb Gd,Ux reg
L   0F D8 NP psubusb Pq,Qq
LVE 0F D8 66 psubusb Vx,Hx,Wx
L   0F D9 NP psubusw Pq,Qq
LVE 0F D9 66 psubusw Vx,Hx,Wx
L   0F DA NP pminub Pq,Qq
LVE 0F DA 66 pminub Vx,Hx,Wx
L   0F DB NP pand Pq,Qq
LV  0F DB 66 pand Vx,Hx,Wx
E   0F DB 66 vpandd/vpandq Vx,Hx,Wx bw
L   0F DC NP paddusb Pq,Qq
LVE 0F DC 66 paddusb Vx,Hx,Wx
)";

// At EVEX 0F E6 F3, the W1 line vcvtqq2pd stands before the LVE cvtdq2pd line, which has no W
// mark. EVEX W1 thus picks vcvtqq2pd and EVEX W0 picks vcvtdq2pd, while the VEX and legacy keys
// hold only the cvtdq2pd row. The V and E lines of vpermilps and vpermilpd are entered under
// different family keys, so their W marks apply separately.
inline constexpr std::string_view kSimdSource3 = R"(
L   0F DD NP paddusw Pq,Qq
LVE 0F DD 66 paddusw Vx,Hx,Wx
L   0F DE NP pmaxub Pq,Qq
LVE 0F DE 66 pmaxub Vx,Hx,Wx
L   0F DF NP pandn Pq,Qq
LV  0F DF 66 pandn Vx,Hx,Wx
E   0F DF 66 vpandnd/vpandnq Vx,Hx,Wx bw
L   0F E0 NP pavgb Pq,Qq
LVE 0F E0 66 pavgb Vx,Hx,Wx
L   0F E1 NP psraw Pq,Qq
LVE 0F E1 66 psraw Vx,Hx,Wo
L   0F E2 NP psrad Pq,Qq
LV  0F E2 66 psrad Vx,Hx,Wo
E   0F E2 66 vpsrad/vpsraq Vx,Hx,Wo
L   0F E3 NP pavgw Pq,Qq
LVE 0F E3 66 pavgw Vx,Hx,Wx
L   0F E4 NP pmulhuw Pq,Qq
LVE 0F E4 66 pmulhuw Vx,Hx,Wx
L   0F E5 NP pmulhw Pq,Qq
LVE 0F E5 66 pmulhw Vx,Hx,Wx
LVE 0F E6 66 cvttpd2dq Vh,Wx b8 sae
LVE 0F E6 F2 cvtpd2dq Vh,Wx b8 er
E   0F E6 F3 vcvtqq2pd Vx,Wx W1 b8 er
LVE 0F E6 F3 cvtdq2pd Vx,Wh b4
L   0F E7 NP movntq Mq,Pq mem
LVE 0F E7 66 movntdq Mx,Vx mem
L   0F E8 NP psubsb Pq,Qq
LVE 0F E8 66 psubsb Vx,Hx,Wx
L   0F E9 NP psubsw Pq,Qq
LVE 0F E9 66 psubsw Vx,Hx,Wx
L   0F EA NP pminsw Pq,Qq
LVE 0F EA 66 pminsw Vx,Hx,Wx
L   0F EB NP por Pq,Qq
LV  0F EB 66 por Vx,Hx,Wx
E   0F EB 66 vpord/vporq Vx,Hx,Wx bw
L   0F EC NP paddsb Pq,Qq
LVE 0F EC 66 paddsb Vx,Hx,Wx
L   0F ED NP paddsw Pq,Qq
LVE 0F ED 66 paddsw Vx,Hx,Wx
L   0F EE NP pmaxsw Pq,Qq
LVE 0F EE 66 pmaxsw Vx,Hx,Wx
L   0F EF NP pxor Pq,Qq
LV  0F EF 66 pxor Vx,Hx,Wx
E   0F EF 66 vpxord/vpxorq Vx,Hx,Wx bw
LV  0F F0 F2 lddqu Vx,Mx mem
L   0F F1 NP psllw Pq,Qq
LVE 0F F1 66 psllw Vx,Hx,Wo
L   0F F2 NP pslld Pq,Qq
LVE 0F F2 66 pslld Vx,Hx,Wo
L   0F F3 NP psllq Pq,Qq
LVE 0F F3 66 psllq Vx,Hx,Wo
L   0F F4 NP pmuludq Pq,Qq
LVE 0F F4 66 pmuludq Vx,Hx,Wx b8
L   0F F5 NP pmaddwd Pq,Qq
LVE 0F F5 66 pmaddwd Vx,Hx,Wx
L   0F F6 NP psadbw Pq,Qq
LVE 0F F6 66 psadbw Vx,Hx,Wx
L   0F F7 NP maskmovq Pq,Nq reg
LV  0F F7 66 maskmovdqu Vo,Uo reg
L   0F F8 NP psubb Pq,Qq
LVE 0F F8 66 psubb Vx,Hx,Wx
L   0F F9 NP psubw Pq,Qq
LVE 0F F9 66 psubw Vx,Hx,Wx
L   0F FA NP psubd Pq,Qq
LVE 0F FA 66 psubd Vx,Hx,Wx b4
L   0F FB NP psubq Pq,Qq
LVE 0F FB 66 psubq Vx,Hx,Wx b8
L   0F FC NP paddb Pq,Qq
LVE 0F FC 66 paddb Vx,Hx,Wx
L   0F FD NP paddw Pq,Qq
LVE 0F FD 66 paddw Vx,Hx,Wx
L   0F FE NP paddd Pq,Qq
LVE 0F FE 66 paddd Vx,Hx,Wx b4
# ---- 0F 38 map
L   38 00 NP pshufb Pq,Qq
LVE 38 00 66 pshufb Vx,Hx,Wx
L   38 01 NP phaddw Pq,Qq
LV  38 01 66 phaddw Vx,Hx,Wx
L   38 02 NP phaddd Pq,Qq
LV  38 02 66 phaddd Vx,Hx,Wx
L   38 03 NP phaddsw Pq,Qq
LV  38 03 66 phaddsw Vx,Hx,Wx
L   38 04 NP pmaddubsw Pq,Qq
LVE 38 04 66 pmaddubsw Vx,Hx,Wx
L   38 05 NP phsubw Pq,Qq
LV  38 05 66 phsubw Vx,Hx,Wx
L   38 06 NP phsubd Pq,Qq
LV  38 06 66 phsubd Vx,Hx,Wx
L   38 07 NP phsubsw Pq,Qq
LV  38 07 66 phsubsw Vx,Hx,Wx
L   38 08 NP psignb Pq,Qq
LV  38 08 66 psignb Vx,Hx,Wx
L   38 09 NP psignw Pq,Qq
LV  38 09 66 psignw Vx,Hx,Wx
L   38 0A NP psignd Pq,Qq
LV  38 0A 66 psignd Vx,Hx,Wx
L   38 0B NP pmulhrsw Pq,Qq
LVE 38 0B 66 pmulhrsw Vx,Hx,Wx
V   38 0C 66 vpermilps Vx,Hx,Wx W0
E   38 0C 66 vpermilps Vx,Hx,Wx W0 b4
V   38 0D 66 vpermilpd Vx,Hx,Wx W0
E   38 0D 66 vpermilpd Vx,Hx,Wx W1 b8
V   38 0E 66 vtestps Vx,Wx W0
V   38 0F 66 vtestpd Vx,Wx W0
L   38 10 66 pblendvb Vo,Wo
E   38 10 66 vpsrlvw Vx,Hx,Wx W1
E   38 10 F3 vpmovuswb Wh,Vx W0
E   38 11 66 vpsravw Vx,Hx,Wx W1
E   38 11 F3 vpmovusdb Wf,Vx W0
E   38 12 66 vpsllvw Vx,Hx,Wx W1
)";

// "E 38 19 66 vbroadcastf32x2/vbroadcastsd Vx,Wq" is a W pair without kRowWIsGprSize, since Wq is
// a vector-or-memory kind. The vmaskmov lines are V only: their legacyCount is still counted, but
// they get no legacy mnemonic and no legacy key. In vmaskmovps Mx,Hx,Vx, Hx is the middle operand
// and still sets kRowUsesVvvv.
inline constexpr std::string_view kSimdSource4 = R"(
E   38 12 F3 vpmovusqb We,Vx W0
V   38 13 66 vcvtph2ps Vx,Wh W0
E   38 13 66 vcvtph2ps Vx,Wh W0 sae
E   38 13 F3 vpmovusdw Wh,Vx W0
L   38 14 66 blendvps Vo,Wo
E   38 14 66 vprorvd/vprorvq Vx,Hx,Wx bw
E   38 14 F3 vpmovusqw Wf,Vx W0
L   38 15 66 blendvpd Vo,Wo
E   38 15 66 vprolvd/vprolvq Vx,Hx,Wx bw
E   38 15 F3 vpmovusqd Wh,Vx W0
V   38 16 66 vpermps Vx,Hx,Wx W0
E   38 16 66 vpermps/vpermpd Vx,Hx,Wx bw
LV  38 17 66 ptest Vx,Wx
V   38 18 66 vbroadcastss Vx,Wd W0
E   38 18 66 vbroadcastss Vx,Wd W0
V   38 19 66 vbroadcastsd Vx,Wq W0
E   38 19 66 vbroadcastf32x2/vbroadcastsd Vx,Wq
V   38 1A 66 vbroadcastf128 Vx,Mo W0 mem
E   38 1A 66 vbroadcastf32x4/vbroadcastf64x2 Vx,Mo mem
E   38 1B 66 vbroadcastf32x8/vbroadcastf64x4 Vx,Mqq mem
L   38 1C NP pabsb Pq,Qq
LVE 38 1C 66 pabsb Vx,Wx
L   38 1D NP pabsw Pq,Qq
LVE 38 1D 66 pabsw Vx,Wx
L   38 1E NP pabsd Pq,Qq
LVE 38 1E 66 pabsd Vx,Wx b4
E   38 1F 66 vpabsq Vx,Wx W1 b8
LVE 38 20 66 pmovsxbw Vx,Wh
E   38 20 F3 vpmovswb Wh,Vx W0
LVE 38 21 66 pmovsxbd Vx,Wf
E   38 21 F3 vpmovsdb Wf,Vx W0
LVE 38 22 66 pmovsxbq Vx,We
E   38 22 F3 vpmovsqb We,Vx W0
LVE 38 23 66 pmovsxwd Vx,Wh
E   38 23 F3 vpmovsdw Wh,Vx W0
LVE 38 24 66 pmovsxwq Vx,Wf
E   38 24 F3 vpmovsqw Wf,Vx W0
LVE 38 25 66 pmovsxdq Vx,Wh
E   38 25 F3 vpmovsqd Wh,Vx W0
E   38 26 66 vptestmb/vptestmw KG,Hx,Wx
E   38 26 F3 vptestnmb/vptestnmw KG,Hx,Wx
E   38 27 66 vptestmd/vptestmq KG,Hx,Wx bw
E   38 27 F3 vptestnmd/vptestnmq KG,Hx,Wx bw
LVE 38 28 66 pmuldq Vx,Hx,Wx b8
E   38 28 F3 vpmovm2b/vpmovm2w Vx,KU reg
LV  38 29 66 pcmpeqq Vx,Hx,Wx
E   38 29 66 vpcmpeqq KG,Hx,Wx W1 b8
E   38 29 F3 vpmovb2m/vpmovw2m KG,Ux reg
LVE 38 2A 66 movntdqa Vx,Mx mem
E   38 2A F3 vpbroadcastmb2q Vx,KU W1 reg
LVE 38 2B 66 packusdw Vx,Hx,Wx b4
V   38 2C 66 vmaskmovps Vx,Hx,Mx W0 mem
E   38 2C 66 vscalefps/vscalefpd Vx,Hx,Wx bw er
V   38 2D 66 vmaskmovpd Vx,Hx,Mx W0 mem
E   38 2D 66 vscalefss/vscalefsd Vo,Ho,Wsd er
V   38 2E 66 vmaskmovps Mx,Hx,Vx W0 mem
V   38 2F 66 vmaskmovpd Mx,Hx,Vx W0 mem
LVE 38 30 66 pmovzxbw Vx,Wh
E   38 30 F3 vpmovwb Wh,Vx W0
LVE 38 31 66 pmovzxbd Vx,Wf
E   38 31 F3 vpmovdb Wf,Vx W0
LVE 38 32 66 pmovzxbq Vx,We
E   38 32 F3 vpmovqb We,Vx W0
LVE 38 33 66 pmovzxwd Vx,Wh
E   38 33 F3 vpmovdw Wh,Vx W0
LVE 38 34 66 pmovzxwq Vx,Wf
E   38 34 F3 vpmovqw Wf,Vx W0
LVE 38 35 66 pmovzxdq Vx,Wh
E   38 35 F3 vpmovqd Wh,Vx W0
V   38 36 66 vpermd Vx,Hx,Wx W0
E   38 36 66 vpermd/vpermq Vx,Hx,Wx bw
LV  38 37 66 pcmpgtq Vx,Hx,Wx
E   38 37 66 vpcmpgtq KG,Hx,Wx W1 b8
LVE 38 38 66 pminsb Vx,Hx,Wx
E   38 38 F3 vpmovm2d/vpmovm2q Vx,KU reg
LV  38 39 66 pminsd Vx,Hx,Wx
E   38 39 66 vpminsd/vpminsq Vx,Hx,Wx bw
E   38 39 F3 vpmovd2m/vpmovq2m KG,Ux reg
LVE 38 3A 66 pminuw Vx,Hx,Wx
E   38 3A F3 vpbroadcastmw2d Vx,KU W0 reg
LV  38 3B 66 pminud Vx,Hx,Wx
E   38 3B 66 vpminud/vpminuq Vx,Hx,Wx bw
LVE 38 3C 66 pmaxsb Vx,Hx,Wx
LV  38 3D 66 pmaxsd Vx,Hx,Wx
E   38 3D 66 vpmaxsd/vpmaxsq Vx,Hx,Wx bw
LVE 38 3E 66 pmaxuw Vx,Hx,Wx
LV  38 3F 66 pmaxud Vx,Hx,Wx
E   38 3F 66 vpmaxud/vpmaxuq Vx,Hx,Wx bw
LV  38 40 66 pmulld Vx,Hx,Wx
E   38 40 66 vpmulld/vpmullq Vx,Hx,Wx bw
LV  38 41 66 phminposuw Vo,Wo
E   38 42 66 vgetexpps/vgetexppd Vx,Wx bw sae
E   38 43 66 vgetexpss/vgetexpsd Vo,Ho,Wsd sae
E   38 44 66 vplzcntd/vplzcntq Vx,Wx bw
V   38 45 66 vpsrlvd/vpsrlvq Vx,Hx,Wx
E   38 45 66 vpsrlvd/vpsrlvq Vx,Hx,Wx bw
V   38 46 66 vpsravd Vx,Hx,Wx W0
E   38 46 66 vpsravd/vpsravq Vx,Hx,Wx bw
V   38 47 66 vpsllvd/vpsllvq Vx,Hx,Wx
E   38 47 66 vpsllvd/vpsllvq Vx,Hx,Wx bw
E   38 4C 66 vrcp14ps/vrcp14pd Vx,Wx bw
E   38 4D 66 vrcp14ss/vrcp14sd Vo,Ho,Wsd
E   38 4E 66 vrsqrt14ps/vrsqrt14pd Vx,Wx bw
E   38 4F 66 vrsqrt14ss/vrsqrt14sd Vo,Ho,Wsd
VE  38 50 66 vpdpbusd Vx,Hx,Wx W0 b4
VE  38 51 66 vpdpbusds Vx,Hx,Wx W0 b4
VE  38 52 66 vpdpwssd Vx,Hx,Wx W0 b4
VE  38 53 66 vpdpwssds Vx,Hx,Wx W0 b4
E   38 54 66 vpopcntb/vpopcntw Vx,Wx
E   38 55 66 vpopcntd/vpopcntq Vx,Wx bw
)";

inline constexpr std::string_view kSimdSource5 = R"(
V   38 58 66 vpbroadcastd Vx,Wd W0
E   38 58 66 vpbroadcastd Vx,Wd W0
V   38 59 66 vpbroadcastq Vx,Wq W0
E   38 59 66 vbroadcasti32x2/vpbroadcastq Vx,Wq
V   38 5A 66 vbroadcasti128 Vx,Mo W0 mem
E   38 5A 66 vbroadcasti32x4/vbroadcasti64x2 Vx,Mo mem
E   38 5B 66 vbroadcasti32x8/vbroadcasti64x4 Vx,Mqq mem
E   38 62 66 vpexpandb/vpexpandw Vx,Wx
E   38 63 66 vpcompressb/vpcompressw Wx,Vx
E   38 64 66 vpblendmd/vpblendmq Vx,Hx,Wx bw
E   38 65 66 vblendmps/vblendmpd Vx,Hx,Wx bw
E   38 66 66 vpblendmb/vpblendmw Vx,Hx,Wx
E   38 70 66 vpshldvw Vx,Hx,Wx W1
E   38 71 66 vpshldvd/vpshldvq Vx,Hx,Wx bw
E   38 72 66 vpshrdvw Vx,Hx,Wx W1
E   38 73 66 vpshrdvd/vpshrdvq Vx,Hx,Wx bw
E   38 75 66 vpermi2b/vpermi2w Vx,Hx,Wx
E   38 76 66 vpermi2d/vpermi2q Vx,Hx,Wx bw
E   38 77 66 vpermi2ps/vpermi2pd Vx,Hx,Wx bw
VE  38 78 66 vpbroadcastb Vx,Wb W0
VE  38 79 66 vpbroadcastw Vx,Ww W0
E   38 7A 66 vpbroadcastb Vx,Rd W0 reg
E   38 7B 66 vpbroadcastw Vx,Rd W0 reg
E   38 7C 66 vpbroadcastd/vpbroadcastq Vx,Ry reg
E   38 7D 66 vpermt2b/vpermt2w Vx,Hx,Wx
E   38 7E 66 vpermt2d/vpermt2q Vx,Hx,Wx bw
E   38 7F 66 vpermt2ps/vpermt2pd Vx,Hx,Wx bw
L   38 80 66 invept Gn,Mo mem
L   38 81 66 invvpid Gn,Mo mem
L   38 82 66 invpcid Gn,Mo mem
E   38 83 66 vpmultishiftqb Vx,Hx,Wx W1 b8
E   38 88 66 vexpandps/vexpandpd Vx,Wx
E   38 89 66 vpexpandd/vpexpandq Vx,Wx
E   38 8A 66 vcompressps/vcompresspd Wx,Vx
E   38 8B 66 vpcompressd/vpcompressq Wx,Vx
V   38 8C 66 vpmaskmovd/vpmaskmovq Vx,Hx,Mx mem
E   38 8D 66 vpermb/vpermw Vx,Hx,Wx
V   38 8E 66 vpmaskmovd/vpmaskmovq Mx,Hx,Vx mem
E   38 8F 66 vpshufbitqmb KG,Hx,Wx W0
V   38 90 66 vpgatherdd/vpgatherdq Vx,Mvd,Hx mem
V   38 91 66 vpgatherqd/vpgatherqq Vx,Mvq,Hx mem
V   38 92 66 vgatherdps/vgatherdpd Vx,Mvd,Hx mem
V   38 93 66 vgatherqps/vgatherqpd Vx,Mvq,Hx mem
E   38 90 66 vpgatherdd/vpgatherdq Vx,Mvd mem
E   38 91 66 vpgatherqd/vpgatherqq Vx,Mvq mem
E   38 92 66 vgatherdps/vgatherdpd Vx,Mvd mem
E   38 93 66 vgatherqps/vgatherqpd Vx,Mvq mem
E   38 A0 66 vpscatterdd/vpscatterdq Mvd,Vx mem
E   38 A1 66 vpscatterqd/vpscatterqq Mvq,Vx mem
E   38 A2 66 vscatterdps/vscatterdpd Mvd,Vx mem
E   38 A3 66 vscatterqps/vscatterqpd Mvq,Vx mem
VE  38 96 66 vfmaddsub132ps/vfmaddsub132pd Vx,Hx,Wx bw er
VE  38 97 66 vfmsubadd132ps/vfmsubadd132pd Vx,Hx,Wx bw er
VE  38 98 66 vfmadd132ps/vfmadd132pd Vx,Hx,Wx bw er
VE  38 99 66 vfmadd132ss/vfmadd132sd Vo,Ho,Wsd er
VE  38 9A 66 vfmsub132ps/vfmsub132pd Vx,Hx,Wx bw er
VE  38 9B 66 vfmsub132ss/vfmsub132sd Vo,Ho,Wsd er
VE  38 9C 66 vfnmadd132ps/vfnmadd132pd Vx,Hx,Wx bw er
VE  38 9D 66 vfnmadd132ss/vfnmadd132sd Vo,Ho,Wsd er
VE  38 9E 66 vfnmsub132ps/vfnmsub132pd Vx,Hx,Wx bw er
VE  38 9F 66 vfnmsub132ss/vfnmsub132sd Vo,Ho,Wsd er
VE  38 A6 66 vfmaddsub213ps/vfmaddsub213pd Vx,Hx,Wx bw er
VE  38 A7 66 vfmsubadd213ps/vfmsubadd213pd Vx,Hx,Wx bw er
VE  38 A8 66 vfmadd213ps/vfmadd213pd Vx,Hx,Wx bw er
VE  38 A9 66 vfmadd213ss/vfmadd213sd Vo,Ho,Wsd er
VE  38 AA 66 vfmsub213ps/vfmsub213pd Vx,Hx,Wx bw er
VE  38 AB 66 vfmsub213ss/vfmsub213sd Vo,Ho,Wsd er
VE  38 AC 66 vfnmadd213ps/vfnmadd213pd Vx,Hx,Wx bw er
VE  38 AD 66 vfnmadd213ss/vfnmadd213sd Vo,Ho,Wsd er
VE  38 AE 66 vfnmsub213ps/vfnmsub213pd Vx,Hx,Wx bw er
VE  38 AF 66 vfnmsub213ss/vfnmsub213sd Vo,Ho,Wsd er
VE  38 B6 66 vfmaddsub231ps/vfmaddsub231pd Vx,Hx,Wx bw er
VE  38 B7 66 vfmsubadd231ps/vfmsubadd231pd Vx,Hx,Wx bw er
VE  38 B8 66 vfmadd231ps/vfmadd231pd Vx,Hx,Wx bw er
VE  38 B9 66 vfmadd231ss/vfmadd231sd Vo,Ho,Wsd er
VE  38 BA 66 vfmsub231ps/vfmsub231pd Vx,Hx,Wx bw er
VE  38 BB 66 vfmsub231ss/vfmsub231sd Vo,Ho,Wsd er
VE  38 BC 66 vfnmadd231ps/vfnmadd231pd Vx,Hx,Wx bw er
VE  38 BD 66 vfnmadd231ss/vfnmadd231sd Vo,Ho,Wsd er
VE  38 BE 66 vfnmsub231ps/vfnmsub231pd Vx,Hx,Wx bw er
VE  38 BF 66 vfnmsub231ss/vfnmsub231sd Vo,Ho,Wsd er
E   38 B4 66 vpmadd52luq Vx,Hx,Wx W1 b8
E   38 B5 66 vpmadd52huq Vx,Hx,Wx W1 b8
E   38 C4 66 vpconflictd/vpconflictq Vx,Wx bw
E   38 C8 66 vexp2ps/vexp2pd Vx,Wx bw sae
E   38 CA 66 vrcp28ps/vrcp28pd Vx,Wx bw sae
E   38 CB 66 vrcp28ss/vrcp28sd Vo,Ho,Wsd sae
E   38 CC 66 vrsqrt28ps/vrsqrt28pd Vx,Wx bw sae
E   38 CD 66 vrsqrt28ss/vrsqrt28sd Vo,Ho,Wsd sae
L   38 C8 NP sha1nexte Vo,Wo
L   38 C9 NP sha1msg1 Vo,Wo
L   38 CA NP sha1msg2 Vo,Wo
L   38 CB NP sha256rnds2 Vo,Wo
L   38 CC NP sha256msg1 Vo,Wo
L   38 CD NP sha256msg2 Vo,Wo
LVE 38 CF 66 gf2p8mulb Vx,Hx,Wx W0
LV  38 DB 66 aesimc Vo,Wo
LVE 38 DC 66 aesenc Vx,Hx,Wx
LVE 38 DD 66 aesenclast Vx,Hx,Wx
LVE 38 DE 66 aesdec Vx,Hx,Wx
LVE 38 DF 66 aesdeclast Vx,Hx,Wx
L   38 F0 NP+66 movbe Gv,Mv mem
L   38 F0 F2 crc32 Gy,Eb sz
L   38 F1 NP+66 movbe Mv,Gv mem
L   38 F1 F2 crc32 Gy,Ev sz
V   38 F2 NP andn Gy,By,Ey
V   38 F3 NP blsr By,Ey /1
V   38 F3 NP blsmsk By,Ey /2
V   38 F3 NP blsi By,Ey /3
V   38 F5 NP bzhi Gy,Ey,By
V   38 F5 F3 pext Gy,By,Ey
V   38 F5 F2 pdep Gy,By,Ey
L   38 F6 66 adcx Gy,Ey
L   38 F6 F3 adox Gy,Ey
V   38 F6 F2 mulx Gy,By,Ey
)";

// "LVE 3A 16 66 pextrd/pextrq Ey,Vo,Ib" gives pextrd/pextrq and vpextrd/vpextrq, with
// kRowWIsGprSize. vblendvps Vx,Hx,Wx,Lx uses all four operand slots a row has. The FMA4 lines
// carry no W mark and are single names, so each leaves w at 0 and one row matches both W values.
inline constexpr std::string_view kSimdSource6 = R"(
V   38 F7 NP bextr Gy,Ey,By
V   38 F7 66 shlx Gy,Ey,By
V   38 F7 F3 sarx Gy,Ey,By
V   38 F7 F2 shrx Gy,Ey,By
L   38 F8 66 movdir64b Gn,M mem
L   38 F9 NP movdiri My,Gy mem
# ---- 0F 3A map
V   3A 00 66 vpermq Vx,Wx,Ib W1
E   3A 00 66 vpermq Vx,Wx,Ib W1 b8
V   3A 01 66 vpermpd Vx,Wx,Ib W1
E   3A 01 66 vpermpd Vx,Wx,Ib W1 b8
V   3A 02 66 vpblendd Vx,Hx,Wx,Ib W0
E   3A 03 66 valignd/valignq Vx,Hx,Wx,Ib bw
V   3A 04 66 vpermilps Vx,Wx,Ib W0
E   3A 04 66 vpermilps Vx,Wx,Ib W0 b4
V   3A 05 66 vpermilpd Vx,Wx,Ib W0
E   3A 05 66 vpermilpd Vx,Wx,Ib W1 b8
V   3A 06 66 vperm2f128 Vx,Hx,Wx,Ib W0
LV  3A 08 66 roundps Vx,Wx,Ib
E   3A 08 66 vrndscaleps Vx,Wx,Ib W0 b4 sae
LV  3A 09 66 roundpd Vx,Wx,Ib
E   3A 09 66 vrndscalepd Vx,Wx,Ib W1 b8 sae
LV  3A 0A 66 roundss Vo,Ho,Wss,Ib
E   3A 0A 66 vrndscaless Vo,Ho,Wss,Ib W0 sae
LV  3A 0B 66 roundsd Vo,Ho,Wq,Ib
E   3A 0B 66 vrndscalesd Vo,Ho,Wq,Ib W1 sae
LV  3A 0C 66 blendps Vx,Hx,Wx,Ib
LV  3A 0D 66 blendpd Vx,Hx,Wx,Ib
LV  3A 0E 66 pblendw Vx,Hx,Wx,Ib
L   3A 0F NP palignr Pq,Qq,Ib
LVE 3A 0F 66 palignr Vx,Hx,Wx,Ib
LVE 3A 14 66 pextrb Edb,Vo,Ib
LVE 3A 15 66 pextrw Edw,Vo,Ib
LVE 3A 16 66 pextrd/pextrq Ey,Vo,Ib
LVE 3A 17 66 extractps Ed,Vo,Ib
V   3A 18 66 vinsertf128 Vx,Hx,Wo,Ib W0
E   3A 18 66 vinsertf32x4/vinsertf64x2 Vx,Hx,Wo,Ib
V   3A 19 66 vextractf128 Wo,Vx,Ib W0
E   3A 19 66 vextractf32x4/vextractf64x2 Wo,Vx,Ib
E   3A 1A 66 vinsertf32x8/vinsertf64x4 Vx,Hx,Wqq,Ib
E   3A 1B 66 vextractf32x8/vextractf64x4 Wqq,Vx,Ib
VE  3A 1D 66 vcvtps2ph Wh,Vx,Ib W0
E   3A 1E 66 vpcmpud/vpcmpuq KG,Hx,Wx,Ib bw
E   3A 1F 66 vpcmpd/vpcmpq KG,Hx,Wx,Ib bw
LVE 3A 20 66 pinsrb Vo,Ho,Edb,Ib
LVE 3A 21 66 insertps Vo,Ho,Wd,Ib
LVE 3A 22 66 pinsrd/pinsrq Vo,Ho,Ey,Ib
E   3A 23 66 vshuff32x4/vshuff64x2 Vx,Hx,Wx,Ib bw
E   3A 25 66 vpternlogd/vpternlogq Vx,Hx,Wx,Ib bw
E   3A 26 66 vgetmantps/vgetmantpd Vx,Wx,Ib bw sae
E   3A 27 66 vgetmantss/vgetmantsd Vo,Ho,Wsd,Ib sae
V   3A 30 66 kshiftrb/kshiftrw KG,KU,Ib L0 reg
V   3A 31 66 kshiftrd/kshiftrq KG,KU,Ib L0 reg
V   3A 32 66 kshiftlb/kshiftlw KG,KU,Ib L0 reg
V   3A 33 66 kshiftld/kshiftlq KG,KU,Ib L0 reg
V   3A 38 66 vinserti128 Vx,Hx,Wo,Ib W0
E   3A 38 66 vinserti32x4/vinserti64x2 Vx,Hx,Wo,Ib
V   3A 39 66 vextracti128 Wo,Vx,Ib W0
E   3A 39 66 vextracti32x4/vextracti64x2 Wo,Vx,Ib
E   3A 3A 66 vinserti32x8/vinserti64x4 Vx,Hx,Wqq,Ib
E   3A 3B 66 vextracti32x8/vextracti64x4 Wqq,Vx,Ib
E   3A 3E 66 vpcmpub/vpcmpuw KG,Hx,Wx,Ib
E   3A 3F 66 vpcmpb/vpcmpw KG,Hx,Wx,Ib
LV  3A 40 66 dpps Vx,Hx,Wx,Ib
LV  3A 41 66 dppd Vo,Ho,Wo,Ib
LV  3A 42 66 mpsadbw Vx,Hx,Wx,Ib
E   3A 42 66 vdbpsadbw Vx,Hx,Wx,Ib W0
E   3A 43 66 vshufi32x4/vshufi64x2 Vx,Hx,Wx,Ib bw
LVE 3A 44 66 pclmulqdq Vx,Hx,Wx,Ib
V   3A 46 66 vperm2i128 Vx,Hx,Wx,Ib W0
V   3A 4A 66 vblendvps Vx,Hx,Wx,Lx W0
V   3A 4B 66 vblendvpd Vx,Hx,Wx,Lx W0
V   3A 4C 66 vpblendvb Vx,Hx,Wx,Lx W0
E   3A 50 66 vrangeps/vrangepd Vx,Hx,Wx,Ib bw sae
E   3A 51 66 vrangess/vrangesd Vo,Ho,Wsd,Ib sae
E   3A 54 66 vfixupimmps/vfixupimmpd Vx,Hx,Wx,Ib bw sae
E   3A 55 66 vfixupimmss/vfixupimmsd Vo,Ho,Wsd,Ib sae
E   3A 56 66 vreduceps/vreducepd Vx,Wx,Ib bw sae
E   3A 57 66 vreducess/vreducesd Vo,Ho,Wsd,Ib sae
LV  3A 60 66 pcmpestrm Vo,Wo,Ib
LV  3A 61 66 pcmpestri Vo,Wo,Ib
LV  3A 62 66 pcmpistrm Vo,Wo,Ib
LV  3A 63 66 pcmpistri Vo,Wo,Ib
E   3A 66 66 vfpclassps/vfpclasspd KG,Wx,Ib bw
E   3A 67 66 vfpclassss/vfpclasssd KG,Wsd,Ib
E   3A 70 66 vpshldw Vx,Hx,Wx,Ib W1
E   3A 71 66 vpshldd/vpshldq Vx,Hx,Wx,Ib bw
E   3A 72 66 vpshrdw Vx,Hx,Wx,Ib W1
E   3A 73 66 vpshrdd/vpshrdq Vx,Hx,Wx,Ib bw
L   3A CC NP sha1rnds4 Vo,Wo,Ib
LVE 3A CE 66 gf2p8affineqb Vx,Hx,Wx,Ib W1
LVE 3A CF 66 gf2p8affineinvqb Vx,Hx,Wx,Ib W1
LV  3A DF 66 aeskeygenassist Vo,Wo,Ib
V   3A F0 F2 rorx Gy,Ey,Ib
# ---- FMA4 (the W1 forms swap the last two sources)
V   3A 5C 66 vfmaddsubps Vx,Hx,Wx,Lx
V   3A 5D 66 vfmaddsubpd Vx,Hx,Wx,Lx
V   3A 5E 66 vfmsubaddps Vx,Hx,Wx,Lx
V   3A 5F 66 vfmsubaddpd Vx,Hx,Wx,Lx
V   3A 68 66 vfmaddps Vx,Hx,Wx,Lx
V   3A 69 66 vfmaddpd Vx,Hx,Wx,Lx
V   3A 6A 66 vfmaddss Vo,Ho,Wo,Lo
V   3A 6B 66 vfmaddsd Vo,Ho,Wo,Lo
V   3A 6C 66 vfmsubps Vx,Hx,Wx,Lx
V   3A 6D 66 vfmsubpd Vx,Hx,Wx,Lx
V   3A 6E 66 vfmsubss Vo,Ho,Wo,Lo
V   3A 6F 66 vfmsubsd Vo,Ho,Wo,Lo
V   3A 78 66 vfnmaddps Vx,Hx,Wx,Lx
V   3A 79 66 vfnmaddpd Vx,Hx,Wx,Lx
V   3A 7A 66 vfnmaddss Vo,Ho,Wo,Lo
)";

// The XOP maps X8, X9 and XA parse to maps 4, 5 and 6, and every line here takes NP, mask 1. These
// lines lack L, so their names are used unchanged. vprotb appears at X8 C0 and X9 90 under
// different keys. In the X9 forms Ho comes last and still sets kRowUsesVvvv. The part ends with a
// newline before its closing delimiter, so the final bextr line with Id is a full line.
inline constexpr std::string_view kSimdSource7 = R"(
V   3A 7B 66 vfnmaddsd Vo,Ho,Wo,Lo
V   3A 7C 66 vfnmsubps Vx,Hx,Wx,Lx
V   3A 7D 66 vfnmsubpd Vx,Hx,Wx,Lx
V   3A 7E 66 vfnmsubss Vo,Ho,Wo,Lo
V   3A 7F 66 vfnmsubsd Vo,Ho,Wo,Lo
# ---- XOP
X   X8 85 NP vpmacssww Vo,Ho,Wo,Lo
X   X8 86 NP vpmacsswd Vo,Ho,Wo,Lo
X   X8 87 NP vpmacssdql Vo,Ho,Wo,Lo
X   X8 8E NP vpmacssdd Vo,Ho,Wo,Lo
X   X8 8F NP vpmacssdqh Vo,Ho,Wo,Lo
X   X8 95 NP vpmacsww Vo,Ho,Wo,Lo
X   X8 96 NP vpmacswd Vo,Ho,Wo,Lo
X   X8 97 NP vpmacsdql Vo,Ho,Wo,Lo
X   X8 9E NP vpmacsdd Vo,Ho,Wo,Lo
X   X8 9F NP vpmacsdqh Vo,Ho,Wo,Lo
X   X8 A2 NP vpcmov Vx,Hx,Wx,Lx
X   X8 A3 NP vpperm Vo,Ho,Wo,Lo
X   X8 A6 NP vpmadcsswd Vo,Ho,Wo,Lo
X   X8 B6 NP vpmadcswd Vo,Ho,Wo,Lo
X   X8 C0 NP vprotb Vo,Wo,Ib
X   X8 C1 NP vprotw Vo,Wo,Ib
X   X8 C2 NP vprotd Vo,Wo,Ib
X   X8 C3 NP vprotq Vo,Wo,Ib
X   X8 CC NP vpcomb Vo,Ho,Wo,Ib
X   X8 CD NP vpcomw Vo,Ho,Wo,Ib
X   X8 CE NP vpcomd Vo,Ho,Wo,Ib
X   X8 CF NP vpcomq Vo,Ho,Wo,Ib
X   X8 EC NP vpcomub Vo,Ho,Wo,Ib
X   X8 ED NP vpcomuw Vo,Ho,Wo,Ib
X   X8 EE NP vpcomud Vo,Ho,Wo,Ib
X   X8 EF NP vpcomuq Vo,Ho,Wo,Ib
X   X9 80 NP vfrczps Vx,Wx
X   X9 81 NP vfrczpd Vx,Wx
X   X9 82 NP vfrczss Vo,Wss
X   X9 83 NP vfrczsd Vo,Wq
X   X9 90 NP vprotb Vo,Wo,Ho
X   X9 91 NP vprotw Vo,Wo,Ho
X   X9 92 NP vprotd Vo,Wo,Ho
X   X9 93 NP vprotq Vo,Wo,Ho
X   X9 94 NP vpshlb Vo,Wo,Ho
X   X9 95 NP vpshlw Vo,Wo,Ho
X   X9 96 NP vpshld Vo,Wo,Ho
X   X9 97 NP vpshlq Vo,Wo,Ho
X   X9 98 NP vpshab Vo,Wo,Ho
X   X9 99 NP vpshaw Vo,Wo,Ho
X   X9 9A NP vpshad Vo,Wo,Ho
X   X9 9B NP vpshaq Vo,Wo,Ho
X   X9 C1 NP vphaddbw Vo,Wo
X   X9 C2 NP vphaddbd Vo,Wo
X   X9 C3 NP vphaddbq Vo,Wo
X   X9 C6 NP vphaddwd Vo,Wo
X   X9 C7 NP vphaddwq Vo,Wo
X   X9 CB NP vphadddq Vo,Wo
X   X9 D1 NP vphaddubw Vo,Wo
X   X9 D2 NP vphaddubd Vo,Wo
X   X9 D3 NP vphaddubq Vo,Wo
X   X9 D6 NP vphadduwd Vo,Wo
X   X9 D7 NP vphadduwq Vo,Wo
X   X9 DB NP vphaddudq Vo,Wo
X   X9 E1 NP vphsubbw Vo,Wo
X   X9 E2 NP vphsubwd Vo,Wo
X   X9 E3 NP vphsubdq Vo,Wo
X   XA 10 NP bextr Gy,Ey,Id
)";


// The table in parts: each part is compiled in a constant evaluation of its
// own, which keeps every evaluation within the compilers' step limits.
inline constexpr std::string_view kSimdSources[] = {kSimdSource0, kSimdSource1, kSimdSource2, kSimdSource3, kSimdSource4, kSimdSource5, kSimdSource6, kSimdSource7};

}  // namespace kv::opcode
