// OutputBuffer: the buffered writer of the commands that print many lines.
//
// Lines are gathered in one large buffer and written with one fwrite when it
// fills, so that printing a listing of millions of lines costs a copy per
// line and a system call per megabyte. UTF-16 text and hexadecimal bytes are
// converted straight into the buffer (no string per field); the UTF-8 form is
// that of Utf16ToUtf8 (pairs joined, an unpaired surrogate in three bytes). Flush (also run by the destructor)
// writes the rest; Failed says whether any write failed, so that a command
// can report a full disk instead of claiming success.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace kv::cli {

class OutputBuffer {
 public:
  static constexpr std::size_t kCapacity = 1 << 20;

  explicit OutputBuffer(std::FILE* out);
  ~OutputBuffer();
  OutputBuffer(const OutputBuffer&) = delete;
  OutputBuffer& operator=(const OutputBuffer&) = delete;

  void Append(std::string_view text) {
    buffer_.append(text);
    if (buffer_.size() >= kCapacity) Flush();
  }
  // text and a line feed.
  void Line(std::string_view text) {
    buffer_.append(text);
    buffer_ += '\n';
    if (buffer_.size() >= kCapacity) Flush();
  }
  void AppendUtf16(std::u16string_view text);
  // Two upper-case hexadecimal digits per byte.
  void AppendHex(const std::uint8_t* bytes, std::size_t count);
  // Ends the line; writes the buffer out when it is full.
  void EndLine() {
    buffer_ += '\n';
    if (buffer_.size() >= kCapacity) Flush();
  }
  void Flush();
  bool Failed() const { return failed_; }

 private:
  std::FILE* out_;
  std::string buffer_;
  bool failed_ = false;
};

}  // namespace kv::cli
