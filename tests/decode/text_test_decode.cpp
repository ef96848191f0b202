// Instruction text from bytes: each row goes through the engine's Decode and
// GetText with the start-up options. The rows hold the forms of the text
// exactly ("mov          eax,[ebp][8]"), one per edge case, in all modes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decode/decode_engine_ia32.h"
#include "decode/instruction_text.h"
#include "text_test_support.h"

namespace kv::test {
namespace {

// length is the count Decode must return, which can differ from the bytes given: trailing bytes
// are ignored, and some rows expect several bytes taken as one instruction.
struct Row {
  int mode;  // bits
  const char* bytes;
  int length;
  const char* text;
};

// Runs the rows at `address` with `document` as the name source.
void ExpectTexts(const std::vector<Row>& rows, const DecodeHost* document = nullptr,
                 Address address = 0x10000000) {
  for (const Row& row : rows) {
    // The engine takes a non-const host, hence the const_cast; a null document leaves addresses as
    // numbers.
    DecodeEngineIa32 engine(const_cast<DecodeHost*>(document), row.mode);
    const std::vector<std::uint8_t> bytes = HexBytes(row.bytes);
    const int length = engine.Decode(address, bytes.data());
    EXPECT_EQ(length, row.length) << row.mode << ": " << row.bytes;
    // GetText gives the text of the preceding Decode, and it goes through Narrow before the
    // comparison.
    EXPECT_EQ(Narrow(engine.GetText()), row.text) << row.mode << ": " << row.bytes;
  }
}

class InstructionTextDecode : public ::testing::Test {
 protected:
  void SetUp() override { DecodeOptions.store(kStartupDecodeOptions); }
  void TearDown() override { DecodeOptions.store(saved_); }
  // saved_ is read when the fixture is built, before SetUp replaces the options, so TearDown
  // returns the global to whatever it held before the test.
  std::uint32_t saved_ = DecodeOptions.load();
};

TEST_F(InstructionTextDecode, FormsOfThePart) {
  // Error rows expect a length other than the full encoding: "F0 8B 00" reports 2 and "8D C0"
  // reports 1, while 16 bytes of 66 stop at 15 with "#GP". "0F 05" is a mode error outside 64-bit
  // code, and its text names the mode.
  ExpectTexts({
      {32, "8B 45 08", 3, "mov          eax,[ebp][8]"},
      {32, "8B 45 FC", 3, "mov          eax,[ebp][-4]"},
      {32, "FF 74 24 10", 4, "push         d,[esp][10]"},
      {32, "8B 04 B5 00 10 00 10", 7, "mov          eax,[esi]*4[10001000]"},
      {32, "A1 00 10 00 10", 5, "mov          eax,[10001000]"},
      {32, "E8 FB 0F 00 00", 5, "call         10001000"},
      {32, "6A F0", 2, "push         0F0"},
      {32, "6A FB", 2, "push         -5"},
      {32, "6A 07", 2, "push         7"},
      {32, "68 10 00 00 00", 5, "push         00000010"},
      {32, "F3 A4", 2, "rep movsb"},
      {32, "F3 A6", 2, "rep cmpsb"},
      {32, "F2 AE", 2, "repne scasb"},
      {32, "F0 01 18", 3, "lock add     [eax],ebx"},
      {64, "06", 1, "#UD(64)"},
      {32, "66 66 66 66 66 66 66 66 66 66 66 66 66 66 66 66", 15, "#GP"},
      {32, "0F 04", 2, "#UD"},
      {32, "F0 8B 00", 2, "#UD(err)"},
      {32, "F0 01 D8", 2, "#UD(err)"},
      {32, "8E C8", 2, "#UD(err)"},
      {32, "8D C0", 1, "#UD(err)"},
      {32, "0F 05", 2, "#UD(32)"},
      {16, "0F 05", 2, "#UD(16)"},
  });
}

TEST_F(InstructionTextDecode, ThirtyTwoBitForms) {
  // Runs of equal filler bytes are taken together: three 90 bytes or three CC bytes give one
  // instruction of length 3, and the C3 after them is left. The one-digit and leading-0 rules of
  // the record tests hold here too, so the text reads "int 3" but "int 080".
  ExpectTexts({
      {32, "90", 1, "nop"},
      {32, "90 90 90 C3", 3, "nop"},
      {32, "F3 90", 2, "pause"},
      {32, "CC CC CC", 3, "int          3"},
      {32, "CD 03", 2, "int          3"},
      {32, "CD 80", 2, "int          080"},
      {32, "CD FC", 2, "int          0FC"},
      {32, "C3", 1, "retn"},
      {32, "C2 08 00", 3, "retn         8"},
      {32, "C2 FC FF", 3, "retn         0FFFC"},
      {32, "C8 10 00 01", 4, "enter        0010,1"},
      {32, "E4 60", 2, "in           al,60"},
      {32, "EC", 1, "in           al,dx"},
      {32, "EF", 1, "out          dx,eax"},
      {32, "83 C0 10", 3, "add          eax,10"},
      {32, "83 C0 F0", 3, "add          eax,0F0"},
      {32, "81 EC 00 01 00 00", 6, "sub          esp,00000100"},
      {32, "80 38 05", 3, "cmp          b,[eax],5"},
      {32, "C7 05 00 30 00 10 00 40 00 10", 10, "mov          d,[10003000],10004000"},
      {32, "D1 E0", 2, "shl          eax,1"},
      {32, "D3 E0", 2, "shl          eax,cl"},
      {32, "0F A4 C2 05", 4, "shld         edx,eax,5"},
      {32, "8D 44 88 04", 4, "lea          eax,[eax][ecx]*4[4]"},
      {32, "0F B6 45 08", 4, "movzx        eax,b,[ebp][8]"},
      {32, "0F 1F 44 00 00", 5, "nop          [eax][eax][0]"},
      {32, "26 8B 07", 3, "mov          eax,es:[edi]"},
      {32, "64 A1 30 00 00 00", 6, "mov          eax,fs:[00000030]"},
      {32, "8C C8", 2, "mov          eax,cs"},
      {32, "0F 20 C0", 3, "mov          eax,cr0"},
      {32, "F0 0F 20 C0", 4, "mov          eax,cr8"},
      {32, "0F 21 F8", 3, "mov          eax,dr7"},
      {32, "0F 24 F0", 3, "mov          eax,tr6"},
      {32, "0F 01 D0", 3, "xgetbv"},
      {32, "0F 01 C1", 3, "vmcall"},
      {32, "EA 78 56 34 12 00 F0", 7, "jmpf         0F000:012345678"},
      {32, "66 E9 10 00", 4, "jmp          00000014"},
      {32, "E3 FE", 2, "jecxz        10000000"},
      {32, "D7", 1, "xlat"},
      {32, "67 D7", 2, "xlatb"},
      {32, "67 8B 46 FE", 4, "mov          eax,[bp][-2]"},
      {32, "F1", 1, "#ICE1"},
      {32, "9B", 1, "fwait"},
      {32, "D4 0A", 2, "aam"},
      {32, "D4 10", 2, "aam          10"},
  });
}

TEST_F(InstructionTextDecode, X87And3DNowForms) {
  // "9B" followed by "DF E0" is shown as the waiting form fstsw with length 3, while "9B" before
  // another x87 instruction is reported alone with length 1. An unknown suffix byte after 0F 0F
  // still decodes, with "#3D" as its name.
  ExpectTexts({
      {32, "9B DF E0", 3, "fstsw        ax"},
      {32, "DF E0", 2, "fnstsw       ax"},
      {32, "9B D9 7D FC", 1, "fwait"},
      {32, "D9 C1", 2, "fld          st(1)"},
      {32, "D8 C1", 2, "fadd         st(0),st(1)"},
      {32, "DC C1", 2, "fadd         st(1),st(0)"},
      {32, "D9 E8", 2, "fld1"},
      {32, "DD 45 08", 3, "fld          q,[ebp][8]"},
      {32, "DB 6D 08", 3, "fld          t,[ebp][8]"},
      {32, "D9 45 08", 3, "fld          d,[ebp][8]"},
      {32, "DF 45 08", 3, "fild         w,[ebp][8]"},
      {32, "0F 0F C1 B4", 4, "pfmul        mm0,mm1"},
      {32, "0F 0F C1 FF", 4, "#3D          mm0,mm1"},
  });
}

TEST_F(InstructionTextDecode, SixteenBitForms) {
  // In 16-bit code 66 switches the operand to eax and 67 switches addressing to 32-bit registers,
  // and a relative target at A = 0x10000000 keeps its upper bits: A + 3 - 3 prints as 10000000.
  ExpectTexts({
      {16, "8B 46 FE", 3, "mov          ax,[bp][-2]"},
      {16, "8B 00", 2, "mov          ax,[bx][si]"},
      {16, "A1 34 12", 3, "mov          ax,[1234]"},
      {16, "8B 1E F0 FF", 4, "mov          bx,[FFF0]"},
      {16, "8B 87 34 12", 4, "mov          ax,[bx][1234]"},
      {16, "66 8B 45 08", 4, "mov          eax,[di][8]"},
      {16, "67 8B 44 24 08", 5, "mov          ax,[esp][8]"},
      {16, "EA 78 56 00 F0", 5, "jmpf         0F000:05678"},
      {16, "E8 FD FF", 3, "call         10000000"},
      {16, "B8 F0 FF", 3, "mov          ax,0FFF0"},
      {16, "6A FF", 2, "push         -1"},
  });
}

TEST_F(InstructionTextDecode, SixtyFourBitForms) {
  // RIP-relative targets are resolved: A + 7 + 0x10 = 0x10000017 and, for the indirect call, A + 6
  // + 0x10 = 0x10000016, both printed with 16 digits. Byte register 6 is sil with the bare REX
  // byte 40 and dh without it.
  ExpectTexts(
      {
          {64, "48 8B 05 10 00 00 00", 7, "mov          rax,[0000000010000017]"},
          {64, "41 8B 04 25 00 10 00 00", 8, "mov          eax,[00001000]"},
          {64, "4C 8B 44 24 08", 5, "mov          r8,[rsp][8]"},
          {64, "48 83 EC 28", 4, "sub          rsp,28"},
          {64, "48 89 5C 24 08", 5, "mov          [rsp][8],rbx"},
          {64, "40 88 C6", 3, "mov          sil,al"},
          {64, "88 C6", 2, "mov          dh,al"},
          {64, "45 88 C8", 3, "mov          r8b,r9b"},
          {64, "66 41 89 C1", 4, "mov          r9w,ax"},
          {64, "45 89 C8", 3, "mov          r8d,r9d"},
          {64, "67 8B 03", 3, "mov          eax,[ebx]"},
          {64, "67 41 8B 03", 4, "mov          eax,[r11d]"},
          {64, "4A 8B 04 E5 00 00 00 00", 8, "mov          rax,[r12]*8[0]"},
          {64, "48 B8 88 77 66 55 44 33 22 11", 10, "mov          rax,1122334455667788"},
          {64, "48 C7 C0 F0 FF FF FF", 7, "mov          rax,0FFFFFFF0"},
          {64, "50", 1, "push         rax"},
          {64, "41 50", 2, "push         r8"},
          {64, "66 50", 2, "push         ax"},
          {64, "0F 05", 2, "syscall"},
          {64, "F3 48 AB", 3, "rep stosq"},
          {64, "41 90", 2, "xchg         r8d,eax"},
          {64, "C3", 1, "retn"},
          {64, "FF 15 10 00 00 00", 6, "call         q,[0000000010000016]"},
      },
      nullptr);
}

TEST_F(InstructionTextDecode, SixtyFourBitTargetsBeyondFourGigabytes) {
  // Decoding at 0x7FF600001000 shows 64-bit targets are not cut to 32 bits: 0x7FF600001000 + 5 +
  // 0x10 ends in 1015, and the jump to itself prints the start address.
  ExpectTexts({{64, "E8 10 00 00 00", 5, "call         00007FF600001015"},
               {64, "EB FE", 2, "jmps         00007FF600001000"}},
              nullptr, 0x7FF600001000);
}

// A row of each family of the vector maps: registers by vector length, the
// vvvv operand, opmask and zeroing after the destination, broadcast after its
// memory operand, rounding and {sae} after the operands, and the EVEX disp8
// shown as the real displacement (disp8 x N).
TEST_F(InstructionTextDecode, VectorFamilies) {
  // An EVEX disp8 is shown scaled by the memory size N. With a full zmm operand N is 64, so 01
  // gives 40, FF gives -40 and 04 gives 100, which no longer fits in a byte and prints in the
  // 8-digit form. With {1to16} broadcast N is the element size 4, so 01 gives [4].
  ExpectTexts({
      // SSE moves and arithmetic, the mandatory prefixes, REX.W pairs.
      {64, "0F 28 C1", 3, "movaps       xmm0,xmm1"},
      {64, "0F 10 05 10 00 00 00", 7, "movups       xmm0,[0000000010000017]"},
      {32, "0F 11 44 24 08", 5, "movups       [esp][8],xmm0"},
      {64, "F2 0F 58 C1", 4, "addsd        xmm0,xmm1"},
      {32, "66 0F FE 45 F0", 5, "paddd        xmm0,[ebp][-10]"},
      {64, "66 48 0F 6E C0", 5, "movq         xmm0,rax"},
      {32, "66 0F 3A 16 C0 01", 6, "pextrd       eax,xmm0,1"},
      // SSE4.2 strings, AES, the general-purpose instructions of the maps.
      {64, "66 0F 3A 63 C1 0C", 6, "pcmpistri    xmm0,xmm1,0C"},
      {64, "66 0F 38 DC C1", 5, "aesenc       xmm0,xmm1"},
      {64, "F3 48 0F B8 C1", 5, "popcnt       rax,rcx"},
      {32, "F3 0F BC C1", 4, "tzcnt        eax,ecx"},
      {64, "F3 0F 1E FA", 4, "endbr64"},
      {64, "F2 0F 38 F1 C1", 5, "crc32        eax,ecx"},
      {32, "F3 0F A7 C8", 4, "rep xcrypt_ecb"},  // PadLock: string instructions
      {32, "0F A7 C0", 3, "xstore"},
      // VEX: three operands, the length picks ymm, FMA and BMI by W.
      {64, "C5 F0 58 C2", 4, "vaddps       xmm0,xmm1,xmm2"},
      {64, "C5 F4 58 C2", 4, "vaddps       ymm0,ymm1,ymm2"},
      {32, "C4 E3 79 16 C0 01", 6, "vpextrd      eax,xmm0,1"},
      {64, "C4 E2 F1 A9 C2", 5, "vfmadd213sd  xmm0,xmm1,xmm2"},
      {64, "C4 E2 70 F2 C2", 5, "andn         eax,ecx,edx"},
      {64, "C4 E2 F0 F2 C2", 5, "andn         rax,rcx,rdx"},
      {64, "C4 E2 F3 F7 C2", 5, "shrx         rax,rdx,rcx"},
      {64, "C5 F8 90 C1", 4, "kmovw        k0,k1"},
      {32, "C5 F8 77", 3, "vzeroupper"},
      {64, "C4 E2 69 92 04 88", 6, "vgatherdps   xmm0,d,[rax][xmm1]*4,xmm2"},
      // EVEX: zmm and the high registers, mask and zeroing, broadcast,
      // rounding, {sae}, compressed displacements.
      {64, "62 E1 7C 48 58 C2", 6, "vaddps       zmm16,zmm0,zmm2"},
      {64, "62 F1 7C C9 58 C2", 6, "vaddps       zmm0{k1}{z},zmm0,zmm2"},
      {64, "62 F1 7C 58 58 40 01", 7, "vaddps       zmm0,zmm0,d,[rax][4]{1to16}"},
      {64, "62 F1 7C 38 58 C2", 6, "vaddps       zmm0,zmm0,zmm2,{rd-sae}"},
      {64, "62 F1 7C 18 2E C1", 6, "vucomiss     xmm0,xmm1,{sae}"},
      {64, "62 F1 7C 48 58 40 01", 7, "vaddps       zmm0,zmm0,[rax][40]"},
      {64, "62 F1 7C 48 58 40 FF", 7, "vaddps       zmm0,zmm0,[rax][-40]"},
      {64, "62 F1 7C 48 58 40 04", 7, "vaddps       zmm0,zmm0,[rax][00000100]"},
      {32, "62 F1 7C 48 10 44 24 01", 8, "vmovups      zmm0,[esp][40]"},
      {64, "62 F1 FD 48 6F 05 01 00 00 00", 10, "vmovdqa64    zmm0,[000000001000000B]"},
      {64, "62 F1 7D 48 76 C1", 6, "vpcmpeqd     k0,zmm0,zmm1"},
      {64, "62 F2 7D 49 90 04 88", 7, "vpgatherdd   zmm0{k1},d,[rax][zmm1]*4"},
      // Size keywords where no register operand of the same size implies it.
      {64, "0F 28 00", 3, "movaps       xmm0,[rax]"},
      {64, "F3 0F 10 00", 4, "movss        xmm0,d,[rax]"},
      {64, "66 0F 3A 14 00 01", 6, "pextrb       b,[rax],xmm0,1"},
      {64, "66 0F 3A 14 C0 01", 6, "pextrb       eax,xmm0,1"},
      {64, "F2 0F 38 F0 00", 5, "crc32        eax,b,[rax]"},
      {64, "0F 38 F0 00", 4, "movbe        eax,[rax]"},
      {64, "62 F2 7D 48 58 00", 6, "vpbroadcastd zmm0,d,[rax]"},
  });
}

TEST_F(InstructionTextDecode, OptionBits) {
  // The VxD service call exists only with option 0x1.
  ExpectTexts({{32, "CD 20 01 00 0A 00", 2, "int          20"}});
  // The VxD option makes "CD 20" take the following four bytes as its operand, so the length grows
  // from 2 to 6 and the two words print as a dotted pair.
  DecodeOptions.store(kStartupDecodeOptions | kDecodeOptionVxdCalls);
  ExpectTexts({{32, "CD 20 01 00 0A 00", 6, "vxdcall      0001.000A"},
               {32, "CD 20 02 80 01 00", 6, "vmmjmp       8002.0001"}});
  // Signed immediates, and no one-digit form.
  DecodeOptions.store(kDecodeOptionSignedImmediates | kDecodeOptionSignedDisplacements);
  // Without kDecodeOptionSmallDecimal the one-digit form is gone for immediates ("07"), but a
  // negative displacement still prints signed; under these options two 90 bytes are not joined, so
  // the length is 1.
  ExpectTexts({{32, "6A F0", 2, "push         -10"},
               {32, "6A 07", 2, "push         07"},
               {32, "8B 45 FC", 3, "mov          eax,[ebp][-4]"},
               {32, "8B 45 F0", 3, "mov          eax,[ebp][-10]"},
               {32, "90 90", 1, "nop"}});
  // Neither: the two's complement forms.
  DecodeOptions.store(0);
  // With no options, -5 as an immediate and -16 as a displacement print as two's complement bytes
  // with a leading 0, while displacement -4 still reads "-4".
  ExpectTexts({{32, "6A FB", 2, "push         0FB"},
               {32, "8B 45 F0", 3, "mov          eax,[ebp][0F0]"},
               {32, "8B 45 FC", 3, "mov          eax,[ebp][-4]"}});
}

TEST_F(InstructionTextDecode, NamesOfTheDocument) {
  // The document covers 0x10000000 for 0x10000 bytes and holds three names. Only some operands
  // take a name: the scaled-index displacement and the call and indirect-call addresses do, while
  // the A1 direct load and the pushed immediate of the same value stay numbers. The call resolves
  // as A + 5 + 0x7FB = 0x10000800, which is "start".
  FakeDocument doc;
  doc.AddSegment(0x10000000, 0x10000);
  doc.AddName(0x10001000, u"tbl");
  doc.AddName(0x10002000, u"__imp_ExitProcess");
  doc.AddName(0x10000800, u"start");
  ExpectTexts(
      {
          {32, "8B 04 B5 00 10 00 10", 7, "mov          eax,[esi]*4[tbl]"},
          {32, "A1 00 10 00 10", 5, "mov          eax,[10001000]"},
          {32, "E8 FB 07 00 00", 5, "call         start"},
          {32, "FF 15 00 20 00 10", 6, "call         [__imp_ExitProcess]"},
          {32, "68 00 10 00 10", 5, "push         10001000"},
      },
      &doc);
}

}  // namespace
}  // namespace kv::test
