#include "cli/cli_output.h"

#include "foundation/utf8.h"

namespace kv::cli {

OutputBuffer::OutputBuffer(std::FILE* out) : out_(out) { buffer_.reserve(kCapacity + 4096); }

OutputBuffer::~OutputBuffer() { Flush(); }

void OutputBuffer::AppendUtf16(std::u16string_view text) {
  // Listing text is almost all ASCII: the buffer grows once per field, by the
  // largest size the field can take (three bytes per unit), and is cut back.
  const std::size_t n = text.size();
  const std::size_t used = buffer_.size();
  buffer_.resize(used + 3 * n);
  char* out = buffer_.data() + used;
  for (std::size_t i = 0; i < n; ++i) {
    char32_t cp = text[i];
    if (cp < 0x80) {
      *out++ = static_cast<char>(cp);
      continue;
    }
    if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < n && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;  // two units in, four bytes out: within the three per unit
    }
    out += EncodeCodePoint(cp, out);
  }
  buffer_.resize(static_cast<std::size_t>(out - buffer_.data()));
}

void OutputBuffer::AppendHex(const std::uint8_t* bytes, std::size_t count) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  const std::size_t used = buffer_.size();
  buffer_.resize(used + 2 * count);
  char* out = buffer_.data() + used;
  for (std::size_t i = 0; i < count; ++i) {
    out[2 * i] = kHex[bytes[i] >> 4];
    out[2 * i + 1] = kHex[bytes[i] & 15];
  }
}

void OutputBuffer::Flush() {
  if (!buffer_.empty() && std::fwrite(buffer_.data(), 1, buffer_.size(), out_) != buffer_.size()) failed_ = true;
  buffer_.clear();
  if (std::fflush(out_) != 0) failed_ = true;
}

}  // namespace kv::cli
