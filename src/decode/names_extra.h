// The names appended to the names table for the vector, mask and newer
// general-purpose instructions. They take the indexes from 0x4B4 on, after
// the control codes 0x4AD-0x4B3 of the opcode entries, so that every index of
// the original table keeps its meaning. Sorted in ASCII order so that a name
// is found by binary search at compile time.
#pragma once

#include <string_view>

namespace kv {

// First index of the appended names, 1204. It sits just past the control codes 0x4AD-0x4B3, so no
// appended name can be read as a control code. MnemonicName subtracts it to find a position in
// kExtraMnemonicNames, and FindMnemonic adds it back to a position it finds. For example, index
// 0x4B5 reads position 1, "adox". Lowering it would put appended names on the control codes or on
// the end of the names table.
inline constexpr int kExtraMnemonicBase = 0x4B4;
// The number of appended names, and also the declared length of the array below. With the base it
// gives kMnemonicEnd = 1204 + 488 = 1692 (0x69C). The second binary search in FindMnemonic runs
// over exactly this many positions, so the count has to be raised together with each added name.
inline constexpr int kExtraMnemonicCount = 488;

// Position p stands for mnemonic index kExtraMnemonicBase + p. FindMnemonic finds these names by
// binary search using std::string_view ordering, which compares bytes. Digits therefore sort
// before letters and "_" before lower-case letters, so "vbroadcastf32x2" comes before
// "vbroadcastf64x2". A new name has to go where it sorts, and that moves the index of every later
// name up by one. MnemonicIndex recomputes those indexes at compile time.
inline constexpr const char* kExtraMnemonicNames[kExtraMnemonicCount] = {
    "adcx", "adox", "andn", "bextr", "blsi", "blsmsk", "blsr", "bzhi", "clac", "clflushopt",
    "clrssbsy", "clwb", "clzero", "encls", "enclu", "endbr32", "endbr64", "gf2p8affineinvqb",
    "gf2p8affineqb", "gf2p8mulb", "incsspd", "incsspq", "insertq", "invpcid", "kaddb", "kaddd",
    "kaddq", "kaddw", "kandb", "kandd", "kandnb", "kandnd", "kandnq", "kandnw", "kandq", "kandw",
    "kmovb", "kmovd", "kmovq", "kmovw", "knotb", "knotd", "knotq", "knotw", "korb", "kord", "korq",
    "kortestb", "kortestd", "kortestq", "kortestw", "korw", "kshiftlb", "kshiftld", "kshiftlq",
    "kshiftlw", "kshiftrb", "kshiftrd", "kshiftrq", "kshiftrw", "ktestb", "ktestd", "ktestq",
    "ktestw", "kunpckbw", "kunpckdq", "kunpckwd", "kxnorb", "kxnord", "kxnorq", "kxnorw", "kxorb",
    "kxord", "kxorq", "kxorw", "mnemonic indexes exceed the entry field", "monitorx", "montmul",
    "movdir64b", "movdiri", "mulx", "mwaitx", "pdep", "pext", "ptwrite", "rdfsbase", "rdgsbase",
    "rdpid", "rdpkru", "rdpru", "rdrand", "rdseed", "rdsspd", "rdsspq", "rorx", "sarx", "serialize",
    "sha1msg1", "sha1msg2", "sha1nexte", "sha1rnds4", "sha256msg1", "sha256msg2", "sha256rnds2",
    "shlx", "shrx", "stac", "tpause", "tzcnt", "ud0", "umonitor", "umwait", "valignd", "valignq",
    "vblendmpd", "vblendmps", "vbroadcastf32x2", "vbroadcastf32x4", "vbroadcastf32x8",
    "vbroadcastf64x2", "vbroadcastf64x4", "vbroadcasti128", "vbroadcasti32x2", "vbroadcasti32x4",
    "vbroadcasti32x8", "vbroadcasti64x2", "vbroadcasti64x4", "vcompresspd", "vcompressps",
    "vcvtpd2qq", "vcvtpd2udq", "vcvtpd2uqq", "vcvtps2qq", "vcvtps2udq", "vcvtps2uqq", "vcvtqq2pd",
    "vcvtqq2ps", "vcvtsd2usi", "vcvtss2usi", "vcvttpd2qq", "vcvttpd2udq", "vcvttpd2uqq",
    "vcvttps2qq", "vcvttps2udq", "vcvttps2uqq", "vcvttsd2usi", "vcvttss2usi", "vcvtudq2pd",
    "vcvtudq2ps", "vcvtuqq2pd", "vcvtuqq2ps", "vcvtusi2sd", "vcvtusi2ss", "vdbpsadbw", "vexp2pd",
    "vexp2ps", "vexpandpd", "vexpandps", "vextractf32x4", "vextractf32x8", "vextractf64x2",
    "vextractf64x4", "vextracti128", "vextracti32x4", "vextracti32x8", "vextracti64x2",
    "vextracti64x4", "vfixupimmpd", "vfixupimmps", "vfixupimmsd", "vfixupimmss", "vfmaddpd",
    "vfmaddps", "vfmaddsd", "vfmaddss", "vfmaddsubpd", "vfmaddsubps", "vfmsubaddpd", "vfmsubaddps",
    "vfmsubpd", "vfmsubps", "vfmsubsd", "vfmsubss", "vfnmaddpd", "vfnmaddps", "vfnmaddsd",
    "vfnmaddss", "vfnmsubpd", "vfnmsubps", "vfnmsubsd", "vfnmsubss", "vfpclasspd", "vfpclassps",
    "vfpclasssd", "vfpclassss", "vfrczpd", "vfrczps", "vfrczsd", "vfrczss", "vgatherdpd",
    "vgatherdps", "vgatherqpd", "vgatherqps", "vgetexppd", "vgetexpps", "vgetexpsd", "vgetexpss",
    "vgetmantpd", "vgetmantps", "vgetmantsd", "vgetmantss", "vgf2p8affineinvqb", "vgf2p8affineqb",
    "vgf2p8mulb", "vinsertf32x4", "vinsertf32x8", "vinsertf64x2", "vinsertf64x4", "vinserti128",
    "vinserti32x4", "vinserti32x8", "vinserti64x2", "vinserti64x4", "vmfunc", "vmovdqa32",
    "vmovdqa64", "vmovdqu16", "vmovdqu32", "vmovdqu64", "vmovdqu8", "vpabsq", "vpandd", "vpandnd",
    "vpandnq", "vpandq", "vpblendd", "vpblendmb", "vpblendmd", "vpblendmq", "vpblendmw",
    "vpbroadcastb", "vpbroadcastd", "vpbroadcastmb2q", "vpbroadcastmw2d", "vpbroadcastq",
    "vpbroadcastw", "vpcmov", "vpcmpb", "vpcmpd", "vpcmpq", "vpcmpub", "vpcmpud", "vpcmpuq",
    "vpcmpuw", "vpcmpw", "vpcomb", "vpcomd", "vpcompressb", "vpcompressd", "vpcompressq",
    "vpcompressw", "vpcomq", "vpcomub", "vpcomud", "vpcomuq", "vpcomuw", "vpcomw", "vpconflictd",
    "vpconflictq", "vpdpbusd", "vpdpbusds", "vpdpwssd", "vpdpwssds", "vperm2i128", "vpermb",
    "vpermd", "vpermi2b", "vpermi2d", "vpermi2pd", "vpermi2ps", "vpermi2q", "vpermi2w", "vpermpd",
    "vpermps", "vpermq", "vpermt2b", "vpermt2d", "vpermt2pd", "vpermt2ps", "vpermt2q", "vpermt2w",
    "vpermw", "vpexpandb", "vpexpandd", "vpexpandq", "vpexpandw", "vpgatherdd", "vpgatherdq",
    "vpgatherqd", "vpgatherqq", "vphaddbd", "vphaddbq", "vphaddbw", "vphadddq", "vphaddubd",
    "vphaddubq", "vphaddubw", "vphaddudq", "vphadduwd", "vphadduwq", "vphaddwd", "vphaddwq",
    "vphsubbw", "vphsubdq", "vphsubwd", "vplzcntd", "vplzcntq", "vpmacsdd", "vpmacsdqh",
    "vpmacsdql", "vpmacssdd", "vpmacssdqh", "vpmacssdql", "vpmacsswd", "vpmacssww", "vpmacswd",
    "vpmacsww", "vpmadcsswd", "vpmadcswd", "vpmadd52huq", "vpmadd52luq", "vpmaskmovd", "vpmaskmovq",
    "vpmaxsq", "vpmaxuq", "vpminsq", "vpminuq", "vpmovb2m", "vpmovd2m", "vpmovdb", "vpmovdw",
    "vpmovm2b", "vpmovm2d", "vpmovm2q", "vpmovm2w", "vpmovq2m", "vpmovqb", "vpmovqd", "vpmovqw",
    "vpmovsdb", "vpmovsdw", "vpmovsqb", "vpmovsqd", "vpmovsqw", "vpmovswb", "vpmovusdb",
    "vpmovusdw", "vpmovusqb", "vpmovusqd", "vpmovusqw", "vpmovuswb", "vpmovw2m", "vpmovwb",
    "vpmullq", "vpmultishiftqb", "vpopcntb", "vpopcntd", "vpopcntq", "vpopcntw", "vpord", "vporq",
    "vpperm", "vprold", "vprolq", "vprolvd", "vprolvq", "vprord", "vprorq", "vprorvd", "vprorvq",
    "vprotb", "vprotd", "vprotq", "vprotw", "vpscatterdd", "vpscatterdq", "vpscatterqd",
    "vpscatterqq", "vpshab", "vpshad", "vpshaq", "vpshaw", "vpshlb", "vpshld", "vpshldd", "vpshldq",
    "vpshldvd", "vpshldvq", "vpshldvw", "vpshldw", "vpshlq", "vpshlw", "vpshrdd", "vpshrdq",
    "vpshrdvd", "vpshrdvq", "vpshrdvw", "vpshrdw", "vpshufbitqmb", "vpsllvd", "vpsllvq", "vpsllvw",
    "vpsraq", "vpsravd", "vpsravq", "vpsravw", "vpsrlvd", "vpsrlvq", "vpsrlvw", "vpternlogd",
    "vpternlogq", "vptestmb", "vptestmd", "vptestmq", "vptestmw", "vptestnmb", "vptestnmd",
    "vptestnmq", "vptestnmw", "vpxord", "vpxorq", "vrangepd", "vrangeps", "vrangesd", "vrangess",
    "vrcp14pd", "vrcp14ps", "vrcp14sd", "vrcp14ss", "vrcp28pd", "vrcp28ps", "vrcp28sd", "vrcp28ss",
    "vreducepd", "vreduceps", "vreducesd", "vreducess", "vrndscalepd", "vrndscaleps", "vrndscalesd",
    "vrndscaless", "vrsqrt14pd", "vrsqrt14ps", "vrsqrt14sd", "vrsqrt14ss", "vrsqrt28pd",
    "vrsqrt28ps", "vrsqrt28sd", "vrsqrt28ss", "vscalefpd", "vscalefps", "vscalefsd", "vscalefss",
    "vscatterdpd", "vscatterdps", "vscatterqpd", "vscatterqps", "vshuff32x4", "vshuff64x2",
    "vshufi32x4", "vshufi64x2", "wrpkru", "xabort", "xbegin", "xcrypt_cbc", "xcrypt_cfb",
    "xcrypt_ctr", "xcrypt_ecb", "xcrypt_ofb", "xend", "xrstors", "xsavec", "xsaveopt", "xsaves",
    "xsha1", "xsha256", "xstore", "xtest",
};

// One past the last mnemonic index; the entry field holds 11 bits.
inline constexpr int kMnemonicEnd = kExtraMnemonicBase + kExtraMnemonicCount;
// 0x800 is 2048, the number of values an 11-bit field can hold. At 1692 the check leaves room for
// 356 more appended names. kMnemonicEnd is also the size of the padded mnemonic table that the
// line formatter builds.
static_assert(kMnemonicEnd <= 0x800, "mnemonic indexes exceed the entry field");

}  // namespace kv
