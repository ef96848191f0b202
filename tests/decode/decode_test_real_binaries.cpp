// Our decoder against the independent decoder over the code of real files:
// x86-64 shared libraries of the system, i386 libraries, and PE files that
// mingw-w64 builds at test time from vectorisable C. Each set must agree in
// length for at least 99.99 % of the instructions, in mnemonic for at least
// 99.9 %, and in the vector and mask registers named for at least 99.9 % of
// the instructions that have them; the figures, the first disagreements and
// the most frequent disagreeing mnemonics are printed either way.
//
// The sample is fixed (named files, whole code sections) so the figures are
// comparable from run to run. The heavy sweep over every library of a folder
// runs only when KORVANE_DECODE_SWEEP names the folder (bench/decode_sweep.sh).
#if __has_include(<Zydis/Zydis.h>)
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "code_sections.h"
#include "real_code_comparison.h"

namespace kv::decode_test {
namespace {

namespace fs = std::filesystem;

constexpr double kLengthThreshold = 99.99;
constexpr double kMnemonicThreshold = 99.9;

// Compares the code sections of every file that exists; returns the number
// of files compared.
int CompareFiles(RealCodeComparison& comparison, const std::vector<std::string>& paths, int mode) {
  int compared = 0;
  for (const std::string& path : paths) {
    std::error_code error;
    if (!fs::is_regular_file(path, error)) continue;
    const CodeSections code = ReadCodeSections(path);
    EXPECT_TRUE(code.error.empty()) << path << ": " << code.error;
    Tally file;
    for (const CodeSection& section : code.sections) {
      EXPECT_EQ(section.mode, mode) << path << " " << section.name;
      file.Add(comparison.CompareSection(fs::path(path).filename().string(), section));
    }
    std::printf("  %-40s %9ld instructions: length %.4f %%, mnemonic %.4f %%\n",
                fs::path(path).filename().c_str(), file.instructions, file.LengthAgreement(),
                file.MnemonicAgreement());
    ++compared;
  }
  return compared;
}

void ExpectThresholds(const RealCodeComparison& comparison, const char* set) {
  const Tally& total = comparison.total();
  EXPECT_GE(total.LengthAgreement(), kLengthThreshold)
      << set << ": " << total.instructions - total.sameLength << " of " << total.instructions
      << " instructions have another length";
  EXPECT_GE(total.MnemonicAgreement(), kMnemonicThreshold)
      << set << ": " << total.instructions - total.sameMnemonic << " of " << total.instructions
      << " instructions have another mnemonic";
  // Wrong register fields (REX.R, vvvv, EVEX.R', the operand order) keep the
  // length and the mnemonic but not the registers.
  EXPECT_GE(total.VectorRegisterAgreement(), kMnemonicThreshold)
      << set << ": " << total.vectorChecked - total.sameVectorRegisters << " of " << total.vectorChecked
      << " instructions name other vector or mask registers";
}

// The walk itself on a hand-made section: a merged WAIT and a REX before a
// REX are deliberate differences after which the walk resynchronises on the
// library's length, a byte the library rejects is walked by ours, nop runs
// are not merged, and vector and mask registers are compared.
TEST(DecodeRealBinaries, WalkResynchronisesAndCountsEachOutcome) {
  CodeSection section;
  section.name = ".text";
  section.mode = 64;
  section.bytes = {0x9B, 0xD9, 0x3C, 0x24,  // wait; fnstcw [rsp]  (ours: one instruction)
                   0x48, 0x48, 0x89, 0xC0,  // mov rax,rax after a second REX (ours: invalid 48)
                   0x06,                    // push es: not in 64-bit code
                   0x90, 0x90,
                   0xC5, 0xF9, 0xEF, 0xC0,              // vpxor xmm0,xmm0,xmm0
                   0x62, 0xF1, 0x7D, 0xC9, 0x6F, 0xC1,  // vmovdqa32 zmm0{k1}{z},zmm1
                   0xC3};
  RealCodeComparison comparison;
  const Tally tally = comparison.CompareSection("hand-made", section);
  EXPECT_EQ(tally.instructions, 8);  // fwait, fnstcw, mov, nop, nop, vpxor, vmovdqa32, ret
  EXPECT_EQ(tally.sameLength, 8);
  EXPECT_EQ(tally.sameMnemonic, 8);
  EXPECT_EQ(tally.vectorChecked, 2);
  EXPECT_EQ(tally.sameVectorRegisters, 2);
  EXPECT_EQ(tally.lengthDifferences, 2);
  EXPECT_EQ(tally.libraryRejects, 1);
  EXPECT_EQ(tally.deliberate[static_cast<int>(Deliberate::kWaitMerged)], 1);
  EXPECT_EQ(tally.deliberate[static_cast<int>(Deliberate::kRexNotLast)], 1);
  EXPECT_EQ(tally.bytes, 22);
  EXPECT_TRUE(comparison.disagreements().empty());
  EXPECT_EQ(comparison.total().instructions, 8);
}

TEST(DecodeRealBinaries, X8664SharedLibraries) {
  // Ordinary C and C++ code, a cryptography library with hand-written SIMD,
  // and a video decoder that is mostly AVX2 and AVX-512.
  const std::string dir = "/usr/lib/x86_64-linux-gnu/";
  const std::vector<std::string> files = {dir + "libc.so.6",       dir + "libm.so.6",    dir + "libstdc++.so.6",
                                          dir + "liblua5.4.so.0",  dir + "libz.so.1",    dir + "libcrypto.so.3",
                                          dir + "libdav1d.so.6"};
  RealCodeComparison comparison;
  const int compared = CompareFiles(comparison, files, 64);
  if (compared == 0) GTEST_SKIP() << "none of the sample libraries is installed in " << dir;
  comparison.Print("x86-64 shared libraries");
  EXPECT_GT(comparison.total().instructions, 100000);
  ExpectThresholds(comparison, "x86-64 shared libraries");
}

TEST(DecodeRealBinaries, I386Libraries) {
  const std::vector<std::string> files = {"/usr/lib32/libc.so.6", "/usr/lib32/libm.so.6",
                                          "/usr/lib32/libstdc++.so.6"};
  RealCodeComparison comparison;
  const int compared = CompareFiles(comparison, files, 32);
  if (compared == 0) GTEST_SKIP() << "no i386 libraries in /usr/lib32 (libc6-i386, lib32stdc++6)";
  comparison.Print("i386 libraries");
  EXPECT_GT(comparison.total().instructions, 100000);
  ExpectThresholds(comparison, "i386 libraries");
}

// Vectorisable loops, conversions, a jump table and 64-bit arithmetic, so
// the compiler emits SSE, AVX2 and AVX-512 forms beside ordinary code.
constexpr const char* kLoopsSource = R"(#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

void add_f(float* a, const float* b, const float* c, int n) { for (int i = 0; i < n; ++i) a[i] = b[i] * c[i] + a[i]; }
void add_d(double* a, const double* b, double s, int n) { for (int i = 0; i < n; ++i) a[i] += s * b[i]; }
double dot(const double* a, const double* b, int n) { double s = 0; for (int i = 0; i < n; ++i) s += a[i] * b[i]; return s; }
int sum_i(const int* a, int n) { int s = 0; for (int i = 0; i < n; ++i) s += a[i]; return s; }
void max_i(int* a, const int* b, int n) { for (int i = 0; i < n; ++i) a[i] = a[i] > b[i] ? a[i] : b[i]; }
void min_f(float* a, const float* b, int n) { for (int i = 0; i < n; ++i) a[i] = a[i] < b[i] ? a[i] : b[i]; }
void to_float(float* a, const int* b, int n) { for (int i = 0; i < n; ++i) a[i] = (float)b[i]; }
void to_int(int* a, const double* b, int n) { for (int i = 0; i < n; ++i) a[i] = (int)b[i]; }
void shorts(short* a, const short* b, int n) { for (int i = 0; i < n; ++i) a[i] = (short)((a[i] * b[i]) >> 3); }
void bytes_xor(uint8_t* a, const uint8_t* b, int n) { for (int i = 0; i < n; ++i) a[i] ^= b[i] + 7; }
int count_eq(const uint8_t* a, uint8_t v, int n) { int c = 0; for (int i = 0; i < n; ++i) c += a[i] == v; return c; }
void widen(int64_t* a, const int32_t* b, int n) { for (int i = 0; i < n; ++i) a[i] = (int64_t)b[i] * 3; }
void roots(double* a, int n) { for (int i = 0; i < n; ++i) a[i] = sqrt(fabs(a[i])); }
void shifts(uint32_t* a, int n) { for (int i = 0; i < n; ++i) a[i] = (a[i] << 3) | (a[i] >> 29); }
int64_t divide(int64_t a, int64_t b) { return b ? a / b + a % b : 0; }
int bits(uint64_t v) { return __builtin_popcountll(v) + __builtin_ctzll(v | 1) + __builtin_clzll(v | 1); }
int pick(int k, int x) {
  switch (k) {
    case 0: return x + 1; case 1: return x * 3; case 2: return x - 7; case 3: return x << 2;
    case 4: return x ^ 0x55; case 5: return x / 5; case 6: return -x; default: return x;
  }
}

int main(int argc, char** argv) {
  enum { N = 1024 };
  float* f = malloc(3 * N * sizeof(float));
  double* d = malloc(2 * N * sizeof(double));
  int* i32 = malloc(3 * N * sizeof(int));
  short* s = malloc(2 * N * sizeof(short));
  uint8_t* b = malloc(2 * N);
  int64_t* w = malloc(N * sizeof(int64_t));
  for (int i = 0; i < N; ++i) {
    f[i] = f[N + i] = f[2 * N + i] = (float)(i + argc);
    d[i] = d[N + i] = i * 0.5;
    i32[i] = i32[N + i] = i - argc;
    s[i] = s[N + i] = (short)i;
    b[i] = b[N + i] = (uint8_t)(i * 7);
  }
  add_f(f, f + N, f + 2 * N, N); add_d(d, d + N, 1.5, N); max_i(i32, i32 + N, N); min_f(f, f + N, N);
  to_float(f, i32, N); to_int(i32 + 2 * N, d, N); shorts(s, s + N, N); bytes_xor(b, b + N, N);
  widen(w, i32, N); roots(d, N); shifts((uint32_t*)i32, N);
  char text[64];
  snprintf(text, sizeof text, "%s", argv[0]);
  printf("%f %d %d %lld %d %d %zu\n", dot(d, d + N, N), sum_i(i32, N), count_eq(b, 3, N),
         (long long)divide(w[3], argc), bits((uint64_t)w[5]), pick(argc, N), strlen(text));
  return 0;
}
)";

struct PeVariant {
  const char* compiler;
  const char* flags;
  const char* name;
  int mode;
};

constexpr PeVariant kPeVariants[] = {
    {"x86_64-w64-mingw32-gcc", "-O2 -ftree-vectorize", "x64-sse2.exe", 64},
    {"x86_64-w64-mingw32-gcc", "-O2 -ftree-vectorize -mavx2 -mfma", "x64-avx2.exe", 64},
    {"x86_64-w64-mingw32-gcc", "-O2 -ftree-vectorize -march=x86-64-v4", "x64-avx512.exe", 64},
    {"i686-w64-mingw32-gcc", "-O2 -ftree-vectorize", "x86.exe", 32},
    {"i686-w64-mingw32-gcc", "-O2 -ftree-vectorize -mavx2 -mfma", "x86-avx2.exe", 32},
};

bool HasProgram(const std::string& name) {
  return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

// A fresh folder under the temporary directory, removed with the object.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "korvane-pe-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ignored;
    if (!path_.empty()) fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

std::string ReadText(const fs::path& path) {
  std::ifstream in(path);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(DecodeRealBinaries, MingwPeFiles) {
  std::vector<const PeVariant*> variants;
  for (const PeVariant& variant : kPeVariants) {
    if (HasProgram(variant.compiler)) variants.push_back(&variant);
  }
  if (variants.empty()) GTEST_SKIP() << "mingw-w64 compilers are not installed";
  TempFolder folder;
  ASSERT_FALSE(folder.path().empty()) << "cannot make a temporary folder";
  const fs::path source = folder.path() / "loops.c";
  std::ofstream(source) << kLoopsSource;
  RealCodeComparison comparison;
  for (const PeVariant* variant : variants) {
    const fs::path exe = folder.path() / variant->name;
    const fs::path log = folder.path() / "compiler.log";
    const std::string command = std::string(variant->compiler) + " " + variant->flags + " -o '" + exe.string() +
                                "' '" + source.string() + "' -lm >'" + log.string() + "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command << "\n" << ReadText(log);
    EXPECT_EQ(CompareFiles(comparison, {exe.string()}, variant->mode), 1) << exe;
  }
  comparison.Print("PE files built by mingw-w64");
  EXPECT_GT(comparison.total().instructions, 10000);
  ExpectThresholds(comparison, "PE files built by mingw-w64");
}

// The heavy sweep: every x86 ELF shared library of a folder, one line each.
TEST(DecodeRealBinaries, LibraryFolderSweep) {
  const char* folder = std::getenv("KORVANE_DECODE_SWEEP");
  if (folder == nullptr || *folder == 0) {
    GTEST_SKIP() << "set KORVANE_DECODE_SWEEP to a library folder to sweep it (bench/decode_sweep.sh)";
  }
  std::vector<std::string> files;
  std::set<fs::path> seen;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    if (name.find(".so") == std::string::npos || !entry.is_regular_file(error)) continue;
    if (seen.insert(fs::canonical(entry.path(), error)).second) files.push_back(entry.path().string());
  }
  std::sort(files.begin(), files.end());
  RealCodeComparison comparison(40);
  long libraries = 0;
  for (const std::string& path : files) {
    const CodeSections code = ReadCodeSections(path);
    if (!code.error.empty()) continue;  // not x86 ELF (linker scripts, other machines)
    Tally file;
    for (const CodeSection& section : code.sections) file.Add(comparison.CompareSection(fs::path(path).filename().string(), section));
    if (file.instructions == 0) continue;
    ++libraries;
    std::printf("  %-48s %10ld instructions: length %.4f %%, mnemonic %.4f %%\n", fs::path(path).filename().c_str(),
                file.instructions, file.LengthAgreement(), file.MnemonicAgreement());
  }
  comparison.Print("sweep of " + std::string(folder) + " (" + std::to_string(libraries) + " libraries)");
  ExpectThresholds(comparison, folder);
}

}  // namespace
}  // namespace kv::decode_test
#endif
