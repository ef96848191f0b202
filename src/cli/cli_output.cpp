#include "cli/cli_output.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "foundation/control_escape.h"
#include "foundation/utf8.h"

namespace kv::cli {

namespace {

// Room behind the capacity: the fields of one line fit without a check each.
constexpr std::size_t kSlack = 1 << 16;
// The longest form of one unit: the escape of a lone surrogate (\uD800).
constexpr std::size_t kMaxBytesPerUnit = 6;

}  // namespace

std::string ShownText(std::u16string_view text) {
  if (!NeedsEscape(text)) return Utf16ToUtf8(text);
  return Utf16ToUtf8(EscapeControls(text));
}

OutputBuffer::OutputBuffer(std::FILE* out)
    : out_(out), buffer_(std::make_unique<char[]>(kCapacity + kSlack)), size_(kCapacity + kSlack) {}

OutputBuffer::~OutputBuffer() { Flush(); }

void OutputBuffer::Make(std::size_t n) {
  Flush();
  if (n + 1 <= size_) return;
  // A field larger than the buffer: one buffer that holds it and a line end.
  size_ = n + 1;
  buffer_ = std::make_unique<char[]>(size_);
}

void OutputBuffer::AppendUtf16(std::u16string_view text) {
  // Listing text is almost all ASCII: room for the largest form is made once,
  // printable ASCII units are copied in a tight loop.
  const std::size_t n = text.size();
  char* const start = Room(kMaxBytesPerUnit * n + 1);
  char* out = start;
  const char16_t* in = text.data();
  std::size_t i = 0;
#if defined(__SSE2__)
  // Sixteen ASCII units at a time: one test for all of them, one pack.
  const __m128i high = _mm_set1_epi16(static_cast<short>(0xFF80));
  const __m128i space = _mm_set1_epi16(0x20);
  const __m128i rubout = _mm_set1_epi16(0x7F);
  for (; i + 16 <= n; i += 16, out += 16) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i + 8));
    if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(_mm_or_si128(a, b), high), _mm_setzero_si128())) != 0xFFFF) {
      break;
    }
    const __m128i below = _mm_or_si128(_mm_cmplt_epi16(a, space), _mm_cmplt_epi16(b, space));
    const __m128i del = _mm_or_si128(_mm_cmpeq_epi16(a, rubout), _mm_cmpeq_epi16(b, rubout));
    if (_mm_movemask_epi8(_mm_or_si128(below, del)) != 0) break;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(a, b));
  }
  // The rest of a text of eight units or more (most instruction texts end
  // here): the last eight units at once, overlapping what was written when
  // every unit so far was plain ASCII (one byte each, so unit k is byte k).
  const auto plain8 = [&](const __m128i a) {
    const __m128i ascii = _mm_cmpeq_epi16(_mm_and_si128(a, high), _mm_setzero_si128());
    const __m128i control = _mm_or_si128(_mm_cmplt_epi16(a, space), _mm_cmpeq_epi16(a, rubout));
    return _mm_movemask_epi8(ascii) == 0xFFFF && _mm_movemask_epi8(control) == 0;
  };
  if (i + 8 <= n) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
    if (plain8(a)) {
      _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(a, a));
      i += 8;
      out += 8;
    }
  }
  if (i < n && n - i < 8 && n >= 8 && out - start == static_cast<std::ptrdiff_t>(i)) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + n - 8));
    if (plain8(a)) {
      _mm_storel_epi64(reinterpret_cast<__m128i*>(start + n - 8), _mm_packus_epi16(a, a));
      out = start + n;
      i = n;
    }
  }
#endif
  // Eight ASCII units at a time (one test for all eight), then unit by unit.
  for (; i + 8 <= n; i += 8, out += 8) {
    std::uint64_t low;
    std::uint64_t high8;
    std::memcpy(&low, in + i, sizeof low);
    std::memcpy(&high8, in + i + 4, sizeof high8);
    if (((low | high8) & 0xFF80FF80FF80FF80u) != 0) break;
    bool plain = true;
    for (int k = 0; k < 8; ++k) plain = plain && !IsControlUnit(in[i + k]);
    if (!plain) break;
    for (int k = 0; k < 8; ++k) out[k] = static_cast<char>(in[i + k]);
  }
  for (; i < n; ++i) {
    char32_t cp = in[i];
    if (cp < 0x80 && !IsControlUnit(in[i])) {
      *out++ = static_cast<char>(cp);
      continue;
    }
    const bool pair = cp >= 0xD800 && cp < 0xDC00 && i + 1 < n && in[i + 1] >= 0xDC00 && in[i + 1] < 0xE000;
    if (pair) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (in[i + 1] - 0xDC00);
      ++i;  // two units in, four bytes out: within the room per unit
    } else if (IsControlUnit(in[i]) || (cp >= 0xD800 && cp < 0xE000)) {
      // Text from files: a control or a lone surrogate goes out as its escape
      // (ASCII, at most six bytes).
      for (const char16_t unit : EscapeControls(std::u16string_view(in + i, 1))) *out++ = static_cast<char>(unit);
      continue;
    }
    out += EncodeCodePoint(cp, out);
  }
  used_ += static_cast<std::size_t>(out - start);
}

void OutputBuffer::AppendHex(const std::uint8_t* bytes, std::size_t count) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  char* out = Room(2 * count + 1);
  for (std::size_t i = 0; i < count; ++i) {
    out[2 * i] = kHex[bytes[i] >> 4];
    out[2 * i + 1] = kHex[bytes[i] & 15];
  }
  used_ += 2 * count;
}

void OutputBuffer::Flush() {
  if (used_ != 0 && std::fwrite(buffer_.get(), 1, used_, out_) != used_) failed_ = true;
  used_ = 0;
  if (std::fflush(out_) != 0) failed_ = true;
}

}  // namespace kv::cli
