// The names table: the mnemonic text of every opcode-entry mnemonic index.
//
// Index 0 is "#UD" (invalid opcode), 1 "#3D" (3DNow! form with an undefined
// suffix), 2 "#ICE1" (opcode F1). From index 3 the names follow in ASCII
// order, except that "wrfsbase" and "wrgsbase" stand before "wbinvd". The
// table holds 1196 names; an index past the end reads as "<n/a>". Besides the
// mnemonics the one-byte and two-byte maps reach, it holds the prefix names,
// the 3DNow! suffix mnemonics and the SSE, AES, AVX and VMX mnemonics of the
// later maps. Mnemonics added later go after the last name, so that existing
// indexes never move; they must skip 0x4AD to 0x4B3, the control codes of the
// opcode tables' mnemonic field (the table ends just below them).
//
// MnemonicIndex("name") finds a name at compile time; the opcode tables name
// their mnemonics by text through it, so a typo is a compile error.
#pragma once

#include <cstdint>
#include <string_view>

#include "decode/names_extra.h"

namespace kv {

// 1196 is 0x4AC, so the indexes run from 0 to 0x4AB. MnemonicName tests this table first. Raising
// the count past 0x4AC would therefore give names to the control codes 0x4AD-0x4B3 and, from 0x4B4
// on, would hide the appended names behind entries of this table.
inline constexpr int kMnemonicCount = 1196;

// Position i is mnemonic index i. The entries at 0-2 and the misplaced "wrfsbase"/"wrgsbase" pair
// sit outside the ASCII order that the first binary search in FindMnemonic relies on. Inserting a
// name moves every later index. Names are added at the end, but FindMnemonic only finds a name
// placed there by its linear fallback scan.
inline constexpr const char* kMnemonicNames[kMnemonicCount] = {
    "#UD", "#3D", "#ICE1", "aaa", "aad", "aam", "aas", "adc", "add", "addpd", "addps", "addsd",
    "addss", "addsubpd", "addsubps", "aesdec", "aesdeclast", "aesenc", "aesenclast", "aesimc",
    "aeskeygenassist", "and", "andnpd", "andnps", "andpd", "andps", "arpl", "blendpd", "blendps",
    "blendvpd", "blendvps", "bound", "bsf", "bsr", "bswap", "bt", "btc", "btr", "bts", "call",
    "callf", "cbw", "cdq", "cdqe", "clc", "cld", "clflush", "clgi", "cli", "clts", "cmc", "cmova",
    "cmovae", "cmovalc", "cmovb", "cmovbe", "cmovc", "cmove", "cmovg", "cmovge", "cmovl", "cmovle",
    "cmovna", "cmovnae", "cmovnb", "cmovnbe", "cmovnc", "cmovne", "cmovng", "cmovnge", "cmovnl",
    "cmovnle", "cmovno", "cmovnp", "cmovns", "cmovnz", "cmovo", "cmovp", "cmovpe", "cmovpo",
    "cmovs", "cmovz", "cmp", "cmpeqpd", "cmpeqps", "cmpeqsd", "cmpeqss", "cmplepd", "cmpleps",
    "cmplesd", "cmpless", "cmpltpd", "cmpltps", "cmpltsd", "cmpltss", "cmpneqpd", "cmpneqps",
    "cmpneqsd", "cmpneqss", "cmpnlepd", "cmpnleps", "cmpnlesd", "cmpnless", "cmpnltpd", "cmpnltps",
    "cmpnltsd", "cmpnltss", "cmpordpd", "cmpordps", "cmpordsd", "cmpordss", "cmppd", "cmpps",
    "cmpsb", "cmpsd", "cmpsq", "cmpss", "cmpsw", "cmpunordpd", "cmpunordps", "cmpunordsd",
    "cmpunordss", "cmpxchg", "cmpxchg16b", "cmpxchg8b", "comisd", "comiss", "cpuid", "cqo", "crc32",
    "cs:", "cvtdq2pd", "cvtdq2ps", "cvtpd2dq", "cvtpd2pi", "cvtpd2ps", "cvtpi2pd", "cvtpi2ps",
    "cvtps2dq", "cvtps2pd", "cvtps2pi", "cvtsd2si", "cvtsd2ss", "cvtsi2sd", "cvtsi2ss", "cvtss2sd",
    "cvtss2si", "cvttpd2dq", "cvttpd2pi", "cvttps2dq", "cvttps2pi", "cvttsd2si", "cvttss2si", "cwd",
    "cwde", "daa", "das", "dec", "div", "divpd", "divps", "divsd", "divss", "dppd", "dpps", "ds:",
    "emms", "enter", "es:", "extractps", "extrq", "f2xm1", "fabs", "fadd", "faddp", "fbld", "fbstp",
    "fchs", "fclex", "fcmovb", "fcmovbe", "fcmove", "fcmovnb", "fcmovnbe", "fcmovne", "fcmovnu",
    "fcmovu", "fcom", "fcom2", "fcomi", "fcomip", "fcomp", "fcomp3", "fcomp5", "fcompp", "fcos",
    "fdecstp", "fdiv", "fdivp", "fdivr", "fdivrp", "femms", "ffree", "ffreep", "fiadd", "ficom",
    "ficomp", "fidiv", "fidivr", "fild", "fimul", "fincstp", "finit", "fist", "fistp", "fisttp",
    "fisub", "fisubr", "fld", "fld1", "fldcw", "fldenv", "fldl2e", "fldl2t", "fldlg2", "fldln2",
    "fldpi", "fldz", "fmul", "fmulp", "fnclex", "fndisi", "fneni", "fninit", "fnop", "fnsave",
    "fnstcw", "fnstenv", "fnstsw", "fpatan", "fprem", "fprem1", "fptan", "frndint", "frstor", "fs:",
    "fsave", "fscale", "fsin", "fsincos", "fsqrt", "fst", "fstcw", "fstenv", "fstp", "fstp1",
    "fstp8", "fstp9", "fstsw", "fsub", "fsubp", "fsubr", "fsubrp", "ftst", "fucom", "fucomi",
    "fucomip", "fucomp", "fucompp", "fwait", "fxam", "fxch", "fxch4", "fxch7", "fxrstor", "fxsave",
    "fxtract", "fyl2x", "fyl2xp1", "getsec", "gs:", "haddpd", "haddps", "hlt", "hsubpd", "hsubps",
    "idiv", "imul", "in", "inc", "insb", "insd", "insertps", "insw", "int", "into", "invd",
    "invept", "invlpg", "invlpga", "invvpid", "iret", "iretd", "iretq", "ja", "jae", "jb", "jbe",
    "jc", "jcxz", "je", "jecxz", "jg", "jge", "jl", "jle", "jmp", "jmpf", "jmps", "jna", "jnae",
    "jnb", "jnbe", "jnc", "jne", "jng", "jnge", "jnl", "jnle", "jno", "jnp", "jns", "jnz", "jo",
    "jp", "jpe", "jpo", "jrcxz", "js", "jz", "lahf", "lar", "lddqu", "ldmxcsr", "lds", "lea",
    "leave", "les", "lfence", "lfs", "lgdt", "lgs", "lidt", "lldt", "lmsw", "lock", "lodsb",
    "lodsd", "lodsq", "lodsw", "loop", "loope", "loopne", "loopnz", "loopz", "lsl", "lss", "ltr",
    "lzcnt", "maskmovdqu", "maskmovq", "maxpd", "maxps", "maxsd", "maxss", "mfence", "minpd",
    "minps", "minsd", "minss", "monitor", "mov", "movapd", "movaps", "movbe", "movd", "movddup",
    "movdq2q", "movdqa", "movdqu", "movhlps", "movhpd", "movhps", "movlhps", "movlpd", "movlps",
    "movmskpd", "movmskps", "movntdq", "movntdqa", "movnti", "movntpd", "movntps", "movntq",
    "movntsd", "movntss", "movq", "movq2dq", "movsb", "movsd", "movshdup", "movsldup", "movsq",
    "movss", "movsw", "movsx", "movsxd", "movupd", "movups", "movzx", "mpsadbw", "mul", "mulpd",
    "mulps", "mulsd", "mulss", "mwait", "neg", "nop", "not", "or", "orpd", "orps", "out", "outsb",
    "outsd", "outsw", "pabsb", "pabsd", "pabsw", "packssdw", "packsswb", "packusdw", "packuswb",
    "paddb", "paddd", "paddq", "paddsb", "paddsw", "paddusb", "paddusw", "paddw", "palignr", "pand",
    "pandn", "pause", "pavgb", "pavgusb", "pavgw", "pblendvb", "pblendw", "pclmulqdq", "pcmpeqb",
    "pcmpeqd", "pcmpeqq", "pcmpeqw", "pcmpestri", "pcmpestrm", "pcmpgtb", "pcmpgtd", "pcmpgtq",
    "pcmpgtw", "pcmpistri", "pcmpistrm", "pextrb", "pextrd", "pextrq", "pextrw", "pf2id", "pf2iw",
    "pfacc", "pfadd", "pfcmpeq", "pfcmpge", "pfcmpgt", "pfmax", "pfmin", "pfmul", "pfnacc",
    "pfpnacc", "pfrcp", "pfrcpit1", "pfrcpit2", "pfrsqit1", "pfrsqrt", "pfsub", "pfsubr", "phaddd",
    "phaddsw", "phaddw", "phminposuw", "phsubd", "phsubsw", "phsubw", "pi2fd", "pi2fw", "pinsrb",
    "pinsrd", "pinsrq", "pinsrw", "pmaddubsw", "pmaddwd", "pmaxsb", "pmaxsd", "pmaxsw", "pmaxub",
    "pmaxud", "pmaxuw", "pminsb", "pminsd", "pminsw", "pminub", "pminud", "pminuw", "pmovmskb",
    "pmovsxbd", "pmovsxbq", "pmovsxbw", "pmovsxdq", "pmovsxwd", "pmovsxwq", "pmovzxbd", "pmovzxbq",
    "pmovzxbw", "pmovzxdq", "pmovzxwd", "pmovzxwq", "pmuldq", "pmulhrsw", "pmulhrw", "pmulhuw",
    "pmulhw", "pmulld", "pmullw", "pmuludq", "pop", "popa", "popad", "popcnt", "popf", "popfd",
    "popfq", "por", "prefetch", "prefetchnta", "prefetcht0", "prefetcht1", "prefetcht2",
    "prefetchw", "psadbw", "pshufb", "pshufd", "pshufhw", "pshuflw", "pshufw", "psignb", "psignd",
    "psignw", "pslld", "pslldq", "psllq", "psllw", "psrad", "psraw", "psrld", "psrldq", "psrlq",
    "psrlw", "psubb", "psubd", "psubq", "psubsb", "psubsw", "psubusb", "psubusw", "psubw", "pswapd",
    "ptest", "punpckhbw", "punpckhdq", "punpckhqdq", "punpckhwd", "punpcklbw", "punpckldq",
    "punpcklqdq", "punpcklwd", "push", "pusha", "pushad", "pushf", "pushfd", "pushfq", "pxor",
    "rcl", "rcpps", "rcpss", "rcr", "rdmsr", "rdpmc", "rdtsc", "rdtscp", "rep", "repe", "repne",
    "repnz", "repz", "ret", "retf", "retn", "rol", "ror", "roundpd", "roundps", "roundsd",
    "roundss", "rsm", "rsqrtps", "rsqrtss", "sahf", "sal", "sar", "sbb", "scasb", "scasd", "scasq",
    "scasw", "seta", "setae", "setalc", "setb", "setbe", "setc", "sete", "setg", "setge", "setl",
    "setle", "setna", "setnae", "setnb", "setnbe", "setnc", "setne", "setng", "setnge", "setnl",
    "setnle", "setno", "setnp", "setns", "setnz", "seto", "setp", "setpe", "setpo", "sets", "setz",
    "sfence", "sgdt", "shl", "shld", "shr", "shrd", "shufpd", "shufps", "sidt", "skinit", "sldt",
    "smsw", "sqrtpd", "sqrtps", "sqrtsd", "sqrtss", "ss:", "stc", "std", "stgi", "sti", "stmxcsr",
    "stosb", "stosd", "stosq", "stosw", "str", "sub", "subpd", "subps", "subsd", "subss", "swapgs",
    "syscall", "sysenter", "sysexit", "sysret", "test", "ucomisd", "ucomiss", "ud1", "ud2",
    "unpckhpd", "unpckhps", "unpcklpd", "unpcklps", "vaddpd", "vaddps", "vaddsd", "vaddss",
    "vaddsubpd", "vaddsubps", "vaesdec", "vaesdeclast", "vaesenc", "vaesenclast", "vaesimc",
    "vaeskeygenassist", "vandnpd", "vandnps", "vandpd", "vandps", "vblendpd", "vblendps",
    "vblendvpd", "vblendvps", "vbroadcastf128", "vbroadcastsd", "vbroadcastss", "vcmpeq_ospd",
    "vcmpeq_osps", "vcmpeq_ossd", "vcmpeq_osss", "vcmpeq_uqpd", "vcmpeq_uqps", "vcmpeq_uqsd",
    "vcmpeq_uqss", "vcmpeq_uspd", "vcmpeq_usps", "vcmpeq_ussd", "vcmpeq_usss", "vcmpeqpd",
    "vcmpeqps", "vcmpeqsd", "vcmpeqss", "vcmpfalse_ospd", "vcmpfalse_osps", "vcmpfalse_ossd",
    "vcmpfalse_osss", "vcmpfalsepd", "vcmpfalseps", "vcmpfalsesd", "vcmpfalsess", "vcmpge_oqpd",
    "vcmpge_oqps", "vcmpge_oqsd", "vcmpge_oqss", "vcmpgepd", "vcmpgeps", "vcmpgesd", "vcmpgess",
    "vcmpgt_oqpd", "vcmpgt_oqps", "vcmpgt_oqsd", "vcmpgt_oqss", "vcmpgtpd", "vcmpgtps", "vcmpgtsd",
    "vcmpgtss", "vcmple_oqpd", "vcmple_oqps", "vcmple_oqsd", "vcmple_oqss", "vcmplepd", "vcmpleps",
    "vcmplesd", "vcmpless", "vcmplt_oqpd", "vcmplt_oqps", "vcmplt_oqsd", "vcmplt_oqss", "vcmpltpd",
    "vcmpltps", "vcmpltsd", "vcmpltss", "vcmpneq_oqpd", "vcmpneq_oqps", "vcmpneq_oqsd",
    "vcmpneq_oqss", "vcmpneq_ospd", "vcmpneq_osps", "vcmpneq_ossd", "vcmpneq_osss", "vcmpneq_uspd",
    "vcmpneq_usps", "vcmpneq_ussd", "vcmpneq_usss", "vcmpneqpd", "vcmpneqps", "vcmpneqsd",
    "vcmpneqss", "vcmpnge_uqpd", "vcmpnge_uqps", "vcmpnge_uqsd", "vcmpnge_uqss", "vcmpngepd",
    "vcmpngeps", "vcmpngesd", "vcmpngess", "vcmpngt_uqpd", "vcmpngt_uqps", "vcmpngt_uqsd",
    "vcmpngt_uqss", "vcmpngtpd", "vcmpngtps", "vcmpngtsd", "vcmpngtss", "vcmpnle_uqpd",
    "vcmpnle_uqps", "vcmpnle_uqsd", "vcmpnle_uqss", "vcmpnlepd", "vcmpnleps", "vcmpnlesd",
    "vcmpnless", "vcmpnlt_uqpd", "vcmpnlt_uqps", "vcmpnlt_uqsd", "vcmpnlt_uqss", "vcmpnltpd",
    "vcmpnltps", "vcmpnltsd", "vcmpnltss", "vcmpord_spd", "vcmpord_sps", "vcmpord_ssd",
    "vcmpord_sss", "vcmpordpd", "vcmpordps", "vcmpordsd", "vcmpordss", "vcmppd", "vcmpps", "vcmpsd",
    "vcmpss", "vcmptrue_uspd", "vcmptrue_usps", "vcmptrue_ussd", "vcmptrue_usss", "vcmptruepd",
    "vcmptrueps", "vcmptruesd", "vcmptruess", "vcmpunord_spd", "vcmpunord_sps", "vcmpunord_ssd",
    "vcmpunord_sss", "vcmpunordpd", "vcmpunordps", "vcmpunordsd", "vcmpunordss", "vcomisd",
    "vcomiss", "vcvtdq2pd", "vcvtdq2ps", "vcvtpd2dq", "vcvtpd2ps", "vcvtph2ps", "vcvtps2dq",
    "vcvtps2pd", "vcvtps2ph", "vcvtsd2si", "vcvtsd2ss", "vcvtsi2sd", "vcvtsi2ss", "vcvtss2sd",
    "vcvtss2si", "vcvttpd2dq", "vcvttps2dq", "vcvttsd2si", "vcvttss2si", "vdivpd", "vdivps",
    "vdivsd", "vdivss", "vdppd", "vdpps", "verr", "verw", "vextractf128", "vextractps",
    "vfmadd132pd", "vfmadd132ps", "vfmadd132sd", "vfmadd132ss", "vfmadd213pd", "vfmadd213ps",
    "vfmadd213sd", "vfmadd213ss", "vfmadd231pd", "vfmadd231ps", "vfmadd231sd", "vfmadd231ss",
    "vfmaddsub132pd", "vfmaddsub132ps", "vfmaddsub213pd", "vfmaddsub213ps", "vfmaddsub231pd",
    "vfmaddsub231ps", "vfmsub132pd", "vfmsub132ps", "vfmsub132sd", "vfmsub132ss", "vfmsub213pd",
    "vfmsub213ps", "vfmsub213sd", "vfmsub213ss", "vfmsub231pd", "vfmsub231ps", "vfmsub231sd",
    "vfmsub231ss", "vfmsubadd132pd", "vfmsubadd132ps", "vfmsubadd213pd", "vfmsubadd213ps",
    "vfmsubadd231pd", "vfmsubadd231ps", "vfnmadd132pd", "vfnmadd132ps", "vfnmadd132sd",
    "vfnmadd132ss", "vfnmadd213pd", "vfnmadd213ps", "vfnmadd213sd", "vfnmadd213ss", "vfnmadd231pd",
    "vfnmadd231ps", "vfnmadd231sd", "vfnmadd231ss", "vfnmsub132pd", "vfnmsub132ps", "vfnmsub132sd",
    "vfnmsub132ss", "vfnmsub213pd", "vfnmsub213ps", "vfnmsub213sd", "vfnmsub213ss", "vfnmsub231pd",
    "vfnmsub231ps", "vfnmsub231sd", "vfnmsub231ss", "vhaddpd", "vhaddps", "vhsubpd", "vhsubps",
    "vinsertf128", "vinsertps", "vlddqu", "vldmxcsr", "vmaskmovdqu", "vmaskmovpd", "vmaskmovps",
    "vmaxpd", "vmaxps", "vmaxsd", "vmaxss", "vmcall", "vmclear", "vminpd", "vminps", "vminsd",
    "vminss", "vmlaunch", "vmload", "vmmcall", "vmmjmp", "vmovapd", "vmovaps", "vmovd", "vmovddup",
    "vmovdqa", "vmovdqu", "vmovhlps", "vmovhpd", "vmovhps", "vmovlhps", "vmovlpd", "vmovlps",
    "vmovmskpd", "vmovmskps", "vmovntdq", "vmovntdqa", "vmovntpd", "vmovntps", "vmovq", "vmovsd",
    "vmovshdup", "vmovsldup", "vmovss", "vmovupd", "vmovups", "vmpsadbw", "vmptrld", "vmptrst",
    "vmread", "vmresume", "vmrun", "vmsave", "vmulpd", "vmulps", "vmulsd", "vmulss", "vmwrite",
    "vmxoff", "vmxon", "vorpd", "vorps", "vpabsb", "vpabsd", "vpabsw", "vpackssdw", "vpacksswb",
    "vpackusdw", "vpackuswb", "vpaddb", "vpaddd", "vpaddq", "vpaddsb", "vpaddsw", "vpaddusb",
    "vpaddusw", "vpaddw", "vpalignr", "vpand", "vpandn", "vpavgb", "vpavgw", "vpblendvb",
    "vpblendw", "vpclmulqdq", "vpcmpeqb", "vpcmpeqd", "vpcmpeqq", "vpcmpeqw", "vpcmpestri",
    "vpcmpestrm", "vpcmpgtb", "vpcmpgtd", "vpcmpgtq", "vpcmpgtw", "vpcmpistri", "vpcmpistrm",
    "vperm2f128", "vpermilpd", "vpermilps", "vpextrb", "vpextrd", "vpextrq", "vpextrw", "vphaddd",
    "vphaddsw", "vphaddw", "vphminposuw", "vphsubd", "vphsubsw", "vphsubw", "vpinsrb", "vpinsrd",
    "vpinsrq", "vpinsrw", "vpmaddubsw", "vpmaddwd", "vpmaxsb", "vpmaxsd", "vpmaxsw", "vpmaxub",
    "vpmaxud", "vpmaxuw", "vpminsb", "vpminsd", "vpminsw", "vpminub", "vpminud", "vpminuw",
    "vpmovmskb", "vpmovsxbd", "vpmovsxbq", "vpmovsxbw", "vpmovsxdq", "vpmovsxwd", "vpmovsxwq",
    "vpmovzxbd", "vpmovzxbq", "vpmovzxbw", "vpmovzxdq", "vpmovzxwd", "vpmovzxwq", "vpmuldq",
    "vpmulhrsw", "vpmulhuw", "vpmulhw", "vpmulld", "vpmullw", "vpmuludq", "vpor", "vpsadbw",
    "vpshufb", "vpshufd", "vpshufhw", "vpshuflw", "vpsignb", "vpsignd", "vpsignw", "vpslld",
    "vpslldq", "vpsllq", "vpsllw", "vpsrad", "vpsraw", "vpsrld", "vpsrldq", "vpsrlq", "vpsrlw",
    "vpsubb", "vpsubd", "vpsubq", "vpsubsb", "vpsubsw", "vpsubusb", "vpsubusw", "vpsubw", "vptest",
    "vpunpckhbw", "vpunpckhdq", "vpunpckhqdq", "vpunpckhwd", "vpunpcklbw", "vpunpckldq",
    "vpunpcklqdq", "vpunpcklwd", "vpxor", "vrcpps", "vrcpss", "vroundpd", "vroundps", "vroundsd",
    "vroundss", "vrsqrtps", "vrsqrtss", "vshufpd", "vshufps", "vsqrtpd", "vsqrtps", "vsqrtsd",
    "vsqrtss", "vstmxcsr", "vsubpd", "vsubps", "vsubsd", "vsubss", "vtestpd", "vtestps", "vucomisd",
    "vucomiss", "vunpckhpd", "vunpckhps", "vunpcklpd", "vunpcklps", "vxdcall", "vxdjmp", "vxorpd",
    "vxorps", "vzeroall", "vzeroupper", "wrfsbase", "wrgsbase", "wbinvd", "wrmsr", "xadd", "xchg",
    "xgetbv", "xlat", "xlatb", "xor", "xorpd", "xorps", "xrstor", "xsave", "xsetbv",
};

// Five characters. The line formatter pads and prints it like any mnemonic, so an index without a
// name shows up in the text instead of stopping the output.
inline constexpr const char* kMnemonicNotAvailable = "<n/a>";

// The name of any mnemonic index: the table, then the appended names; every
// other index reads "<n/a>".
constexpr const char* MnemonicName(std::uint32_t index) {
  // Indexes 0 to 1195 read straight from the names table. Because this test comes first, the names
  // table wins for any index it covers.
  if (index < static_cast<std::uint32_t>(kMnemonicCount)) return kMnemonicNames[index];
  // The second range runs from 0x4B4 to 0x69B inclusive. For example, 0x4B4 maps to position 0,
  // "adcx", and 0x69B maps to position 487, the last appended name.
  if (index >= static_cast<std::uint32_t>(kExtraMnemonicBase) && index < static_cast<std::uint32_t>(kMnemonicEnd)) {
    return kExtraMnemonicNames[index - kExtraMnemonicBase];
  }
  // This covers every other index: 0x4AC, the control codes 0x4AD-0x4B3, and anything from 0x69C
  // up. For example, 0x4B0 returns "<n/a>". The parameter is unsigned, so no negative index can
  // reach the arrays.
  return kMnemonicNotAvailable;
}

namespace names_detail {
// Index of name, or -1. Binary search over the ASCII-ordered part, with a
// linear scan as fallback for the two names placed out of order.
constexpr int FindMnemonic(std::string_view name) {
  // The search starts at 3 because "#UD" at index 0 sorts after "#3D" and "#ICE1" in ASCII.
  // Including positions 0-2 would break the order the search needs, so those three are found only
  // by the linear scan below.
  int low = 3;
  // The bound is inclusive, so both low and high are valid positions while the loop runs. Their
  // sum stays below 2 * 1196, so the midpoint cannot overflow an int.
  int high = kMnemonicCount - 1;
  while (low <= high) {
    const int mid = (low + high) / 2;
    const std::string_view probe = kMnemonicNames[mid];
    // An equal probe returns its index at once. Otherwise the comparison halves the range,
    // assuming every name left of mid is smaller.
    if (probe == name) return mid;
    // Near the misplaced pair this step can turn the wrong way. When searching for "wbinvd", a
    // probe of "wrfsbase" compares greater, so high drops below "wbinvd", which stands to the
    // right. The search then ends without a match and falls through.
    if (probe < name) low = mid + 1; else high = mid - 1;
  }
  // The appended names are searched second, with positions counted from 0. When a name is in both
  // arrays, the main table's index has already been returned.
  low = 0;
  high = kExtraMnemonicCount - 1;
  while (low <= high) {
    const int mid = (low + high) / 2;
    const std::string_view probe = kExtraMnemonicNames[mid];
    // A position becomes a mnemonic index by adding the base. For example, position 0, "adcx",
    // returns 0x4B4.
    if (probe == name) return kExtraMnemonicBase + mid;
    if (probe < name) low = mid + 1; else high = mid - 1;
  }
  // The fallback scan of the names table from index 0 finds "#UD", "#3D", "#ICE1" and any name the
  // binary search passed over near the misplaced pair. In the shown code FindMnemonic runs only
  // inside MnemonicIndex, so this scan costs compile time only.
  for (int i = 0; i < kMnemonicCount; ++i) {
    if (name == kMnemonicNames[i]) return i;
  }
  // The name is in neither array. The appended names are not scanned linearly, so the binary
  // search above is their only lookup.
  return -1;
}
}  // namespace names_detail

// The index of a name known to be in the table; a missing name does not
// compile when used in a constant expression.
consteval std::uint16_t MnemonicIndex(std::string_view name) {
  // consteval makes every call a compile-time evaluation, so each lookup by text is settled before
  // the program runs.
  const int index = names_detail::FindMnemonic(name);
  // A throw reached during constant evaluation makes the call non-constant, so the build stops at
  // the line that asked for the missing or misspelled name.
  if (index < 0) throw "mnemonic missing from the names table";
  // Every index fits in 16 bits. The largest is 0x69B (1691), and the static_assert in
  // names_extra.h caps them below 0x800.
  return static_cast<std::uint16_t>(index);
}

// Indexes the decoder and the text and target code test for.
inline constexpr std::uint16_t kMnemonicInvalid = 0;   // "#UD"
// These two literals hold only while "#3D" and "#ICE1" stay at positions 1 and 2 of the names
// table. The static_assert below checks only position 0.
inline constexpr std::uint16_t kMnemonic3DNow = 1;     // "#3D"
inline constexpr std::uint16_t kMnemonicIce1 = 2;      // "#ICE1"
// Each of these constants is resolved by text at compile time. Renaming or removing one of these
// names in the table breaks the build here, rather than leaving a constant that points at another
// mnemonic.
inline constexpr std::uint16_t kMnemonicCall = MnemonicIndex("call");
inline constexpr std::uint16_t kMnemonicMov = MnemonicIndex("mov");
inline constexpr std::uint16_t kMnemonicPush = MnemonicIndex("push");
inline constexpr std::uint16_t kMnemonicNop = MnemonicIndex("nop");
inline constexpr std::uint16_t kMnemonicInt = MnemonicIndex("int");
inline constexpr std::uint16_t kMnemonicXsave = MnemonicIndex("xsave");
inline constexpr std::uint16_t kMnemonicXrstor = MnemonicIndex("xrstor");

// Ties the array's element count to kMnemonicCount, which FindMnemonic and MnemonicName use as the
// bound of the names table.
static_assert(sizeof(kMnemonicNames) / sizeof(kMnemonicNames[0]) == kMnemonicCount);
// Keeps kMnemonicInvalid (0) tied to the "#UD" entry that the table starts with.
static_assert(std::string_view(kMnemonicNames[0]) == "#UD");
// With one name too few, the last slot would not hold "xsetbv", and this check would stop the
// build. It also catches a change that moves the last name.
static_assert(std::string_view(kMnemonicNames[kMnemonicCount - 1]) == "xsetbv");

}  // namespace kv
