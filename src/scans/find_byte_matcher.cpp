// FindByteMatcher: preparation of the tables and the search loops.
//
// The vector loops test a block of W candidate positions at once: the data
// at p + anchor1 and p + anchor2 (W bytes each) against the two broadcast
// anchor bytes; each set bit of the combined mask is a candidate that
// MatchAt checks in full. A block is used only when all its W candidates
// are positions where the whole pattern fits, which also keeps every load
// inside the data; the rest is left to the Horspool loop.
#include "scans/find_byte_matcher.h"

#include <algorithm>
#include <cstring>

#include "platform/codepage.h"
#include "scans/find_case_map.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
// Set on x86 builds, where immintrin.h supplies the SSE and AVX intrinsics; it selects which loop
// bodies are compiled and whether SetStrategy may choose them.
#define KV_FIND_VECTOR 1
#else
#define KV_FIND_VECTOR 0
#endif

namespace kv {

namespace {

struct CaseTables {
  std::uint8_t upper[256];
  std::uint8_t swap[256];
};

// Builds per-byte case tables for one code page by going through UTF-16. upper holds the
// upper-case byte and swap the byte of the other case; both hold the byte itself when the page has
// no such byte, and a conversion result of '?' counts as none.
CaseTables MakeCaseTables(CodePage page) {
  CaseTables tables{};
  const char16_t* upper = UpperCaseMap();
  const char16_t* lower = LowerCaseMap();
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<std::uint8_t>(b);
    const char16_t unit = CodePageToUnit(page, byte);
    tables.upper[b] = byte;
    tables.swap[b] = byte;
    const char16_t up = upper[unit];
    const char16_t low = lower[unit];
    const std::uint8_t upByte = UnitToCodePage(page, up);
    const std::uint8_t lowByte = UnitToCodePage(page, low);
    // A letter whose other case the page cannot show keeps its own byte.
    if (up != unit && upByte != '?') {
      tables.upper[b] = upByte;
      tables.swap[b] = upByte;
    } else if (low != unit && lowByte != '?') {
      tables.swap[b] = lowByte;
    }
  }
  return tables;
}

}  // namespace

bool FindByteMatcher::Prepare(const HexPattern& pattern, bool matchCase, bool oem) {
  oem_ = oem ? 1 : 0;
  matchCase_ = matchCase ? 1 : 0;
  // The length is clamped, so pattern_, wild_ and swapped_ take at most kMaxHexPattern bytes.
  length_ = std::clamp(pattern.length, 0, kMaxHexPattern);
  runLength_ = 0;
  runStart_ = 0;
  const CaseTables tables = MakeCaseTables(oem ? CodePage::kOem : CodePage::kAnsi);
  // map_ folds bytes to upper case only when case is ignored; the Horspool tables and loops
  // compare folded bytes.
  for (int b = 0; b < 256; ++b) map_[b] = matchCase ? static_cast<std::uint8_t>(b) : tables.upper[b];
  anchor1_ = -1;
  anchor2_ = -1;
  std::int32_t run = 0;
  for (std::int32_t i = 0; i < length_; ++i) {
    pattern_[i] = pattern.bytes[i];
    wild_[i] = pattern.wild[i] != 0 ? 1 : 0;
    // swapped_ holds the other case of each byte, which is the byte itself when matching case, so
    // MatchAt needs two compares and no branch on case.
    swapped_[i] = matchCase ? pattern_[i] : tables.swap[pattern_[i]];
    if (wild_[i] != 0) {
      run = 0;
      continue;
    }
    if (anchor1_ < 0) anchor1_ = i;
    anchor2_ = i;
    if (++run > runLength_) {
      runLength_ = run;
      runStart_ = i - run + 1;
    }
  }
  // A pattern with no fixed byte, empty or all wildcards, gets length 0, which makes every find
  // return -1.
  if (runLength_ == 0) {
    length_ = 0;
    strategy_ = Strategy::kHorspool;
    return false;
  }
  // The Horspool tables cover the longest fixed run only; every match contains that run, so
  // shifting by it never skips a match. For run 41 42, skipDown[41] is 1 and skipUp[42] is 1, and
  // every other byte shifts 2.
  for (int b = 0; b < 256; ++b) {
    skipDown_[b] = runLength_;
    skipUp_[b] = runLength_;
  }
  const std::uint8_t* run0 = pattern_ + runStart_;
  // Rising k lets the occurrence nearest the run's end win; the last byte is left out, so every
  // shift is at least 1.
  for (std::int32_t k = 0; k + 1 < runLength_; ++k) skipDown_[map_[run0[k]]] = runLength_ - 1 - k;
  // Mirrored for searching up: falling k lets the occurrence nearest the run's start win, and byte
  // 0 is left out.
  for (std::int32_t k = runLength_ - 1; k >= 1; --k) skipUp_[map_[run0[k]]] = k;
  // Prepare resets the strategy, so a forced strategy must be set after Prepare.
  SetStrategy(Strategy::kAuto);
  return true;
}

void FindByteMatcher::SetStrategy(Strategy strategy) {
  // The vector loops compare raw anchor bytes without their other case, so they need matching
  // case.
  const bool vectorFits = KV_FIND_VECTOR != 0 && matchCase_ != 0 && length_ > 0;
#if KV_FIND_VECTOR
  const bool avx2 = __builtin_cpu_supports("avx2") != 0;
#else
  const bool avx2 = false;
#endif
  if (strategy == Strategy::kAuto) {
    strategy = !vectorFits ? Strategy::kHorspool : avx2 ? Strategy::kVector32 : Strategy::kVector16;
  }
  // A forced strategy that the build, the processor or the pattern cannot run falls back to
  // Horspool.
  if (strategy == Strategy::kVector32 && (!vectorFits || !avx2)) strategy = Strategy::kHorspool;
  if (strategy == Strategy::kVector16 && !vectorFits) strategy = Strategy::kHorspool;
  strategy_ = strategy;
}

bool FindByteMatcher::MatchAt(const std::uint8_t* at) const {
  for (std::int32_t i = 0; i < length_; ++i) {
    if (wild_[i] != 0) continue;
    const std::uint8_t d = at[i];
    if (d != pattern_[i] && d != swapped_[i]) return false;
  }
  return true;
}

std::int64_t FindByteMatcher::FindDown(const std::uint8_t* data, std::int64_t size, std::int64_t from) const {
  if (length_ == 0 || data == nullptr || size < length_) return -1;
  // last is the highest start at which the whole pattern fits: size 10 and length 3 give 7.
  const std::int64_t last = size - length_;
  if (from < 0) from = 0;
  if (from > last) return -1;
  switch (strategy_) {
    case Strategy::kVector32:
      return Vector32Down(data, last, from);
    case Strategy::kVector16:
      return Vector16Down(data, last, from);
    default:
      return HorspoolDown(data, last, from);
  }
}

std::int64_t FindByteMatcher::FindUp(const std::uint8_t* data, std::int64_t size, std::int64_t before) const {
  if (length_ == 0 || data == nullptr || size < length_) return -1;
  const std::int64_t last = size - length_;
  // before is exclusive, and the search starts at the nearest fitting position below it; a before
  // of 0 or less finds nothing.
  const std::int64_t from = std::min(before - 1, last);
  if (from < 0) return -1;
  switch (strategy_) {
    case Strategy::kVector32:
      return Vector32Up(data, last, from);
    case Strategy::kVector16:
      return Vector16Up(data, last, from);
    default:
      return HorspoolUp(data, from);
  }
}

std::int64_t FindByteMatcher::HorspoolDown(const std::uint8_t* data, std::int64_t last, std::int64_t from) const {
  // Keyed on the run's last byte; with p <= last, p + tail stays inside the data.
  const std::int64_t tail = runStart_ + runLength_ - 1;
  const std::uint8_t runLast = map_[pattern_[tail]];
  for (std::int64_t p = from; p <= last;) {
    const std::uint8_t v = map_[data[p + tail]];
    if (v == runLast && MatchAt(data + p)) return p;
    p += skipDown_[v];
  }
  return -1;
}

std::int64_t FindByteMatcher::HorspoolUp(const std::uint8_t* data, std::int64_t from) const {
  // Mirrored: keyed on the run's first byte and shifting down by skipUp.
  const std::uint8_t runFirst = map_[pattern_[runStart_]];
  for (std::int64_t p = from; p >= 0;) {
    const std::uint8_t v = map_[data[p + runStart_]];
    if (v == runFirst && MatchAt(data + p)) return p;
    p -= skipUp_[v];
  }
  return -1;
}

#if KV_FIND_VECTOR

std::int64_t FindByteMatcher::Vector16Down(const std::uint8_t* data, std::int64_t last, std::int64_t from) const {
  const __m128i first = _mm_set1_epi8(static_cast<char>(pattern_[anchor1_]));
  const __m128i second = _mm_set1_epi8(static_cast<char>(pattern_[anchor2_]));
  std::int64_t p = from;
  // A block runs only when all 16 candidates p..p+15 are at most last: from 0 with last 40, blocks
  // start at 0 and 16, and Horspool takes 32..40.
  for (; p + 15 <= last; p += 16) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + p + anchor1_));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + p + anchor2_));
    auto mask = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, second))));
    while (mask != 0) {
      // Taking the lowest set bit first returns the lowest matching position.
      const std::int64_t at = p + __builtin_ctz(mask);
      if (MatchAt(data + at)) return at;
      mask &= mask - 1;
    }
  }
  return p <= last ? HorspoolDown(data, last, p) : -1;
}

std::int64_t FindByteMatcher::Vector16Up(const std::uint8_t* data, std::int64_t last, std::int64_t from) const {
  (void)last;
  const __m128i first = _mm_set1_epi8(static_cast<char>(pattern_[anchor1_]));
  const __m128i second = _mm_set1_epi8(static_cast<char>(pattern_[anchor2_]));
  std::int64_t q = from;  // the highest candidate of the block
  // Blocks cover q-15..q downward; the candidates q..0 left after the last full block go to
  // HorspoolUp.
  for (; q - 15 >= 0; q -= 16) {
    const std::int64_t p = q - 15;
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + p + anchor1_));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + p + anchor2_));
    auto mask = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, second))));
    while (mask != 0) {
      // Taking the highest set bit first makes searching up return the highest match.
      const int bit = 31 - __builtin_clz(mask);
      if (MatchAt(data + p + bit)) return p + bit;
      mask &= ~(1u << bit);
    }
  }
  return q >= 0 ? HorspoolUp(data, q) : -1;
}

// The attribute alone compiles this function for AVX2; SetStrategy picks it only when the
// processor reports AVX2.
__attribute__((target("avx2"))) std::int64_t FindByteMatcher::Vector32Down(const std::uint8_t* data, std::int64_t last,
                                                                           std::int64_t from) const {
  const __m256i first = _mm256_set1_epi8(static_cast<char>(pattern_[anchor1_]));
  const __m256i second = _mm256_set1_epi8(static_cast<char>(pattern_[anchor2_]));
  std::int64_t p = from;
  for (; p + 31 <= last; p += 32) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + p + anchor1_));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + p + anchor2_));
    auto mask = static_cast<std::uint32_t>(
        _mm256_movemask_epi8(_mm256_and_si256(_mm256_cmpeq_epi8(a, first), _mm256_cmpeq_epi8(b, second))));
    while (mask != 0) {
      const std::int64_t at = p + __builtin_ctz(mask);
      if (MatchAt(data + at)) return at;
      mask &= mask - 1;
    }
  }
  // Fewer than 32 candidates remain; Vector16Down takes them and hands its own remainder to
  // Horspool.
  return p <= last ? Vector16Down(data, last, p) : -1;
}

__attribute__((target("avx2"))) std::int64_t FindByteMatcher::Vector32Up(const std::uint8_t* data, std::int64_t last,
                                                                         std::int64_t from) const {
  const __m256i first = _mm256_set1_epi8(static_cast<char>(pattern_[anchor1_]));
  const __m256i second = _mm256_set1_epi8(static_cast<char>(pattern_[anchor2_]));
  std::int64_t q = from;
  for (; q - 31 >= 0; q -= 32) {
    const std::int64_t p = q - 31;
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + p + anchor1_));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + p + anchor2_));
    auto mask = static_cast<std::uint32_t>(
        _mm256_movemask_epi8(_mm256_and_si256(_mm256_cmpeq_epi8(a, first), _mm256_cmpeq_epi8(b, second))));
    while (mask != 0) {
      const int bit = 31 - __builtin_clz(mask);
      if (MatchAt(data + p + bit)) return p + bit;
      mask &= ~(1u << bit);
    }
  }
  return q >= 0 ? Vector16Up(data, last, q) : -1;
}

#else

// In builds without vectors, SetStrategy never picks these, and they forward to Horspool.
std::int64_t FindByteMatcher::Vector16Down(const std::uint8_t* data, std::int64_t last, std::int64_t from) const {
  return HorspoolDown(data, last, from);
}
std::int64_t FindByteMatcher::Vector16Up(const std::uint8_t* data, std::int64_t, std::int64_t from) const {
  return HorspoolUp(data, from);
}
std::int64_t FindByteMatcher::Vector32Down(const std::uint8_t* data, std::int64_t last, std::int64_t from) const {
  return HorspoolDown(data, last, from);
}
std::int64_t FindByteMatcher::Vector32Up(const std::uint8_t* data, std::int64_t, std::int64_t from) const {
  return HorspoolUp(data, from);
}

#endif

}  // namespace kv
