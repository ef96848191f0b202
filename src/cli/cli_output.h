// OutputBuffer: the buffered writer of the commands that print many lines.
//
// Lines are gathered in one large buffer and written with one fwrite when it
// fills, so that printing a listing of millions of lines costs a copy per
// line and a system call per megabyte. UTF-16 text and hexadecimal bytes are
// converted straight into the buffer (no string per field); the UTF-8 form is
// that of Utf16ToUtf8 (pairs joined), except that a control character or a
// lone surrogate is written as its escape (EscapeControls): the text of a
// listing, a name or a log line may come from the file, and no unit of it
// reaches the terminal as a control. ShownText gives the same form as a
// string for the commands that print a line at a time.
// The buffer is a plain array with room behind its capacity: a field checks
// once that its largest form fits (else the buffer is written out first) and
// is then written without further checks, never filling memory it will not
// use. Flush (also run by the destructor) writes the rest; Failed says
// whether any write failed, so that a command can report a full disk instead
// of claiming success.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace kv::cli {

// text in UTF-8 with its controls and lone surrogates escaped.
std::string ShownText(std::u16string_view text);

class OutputBuffer {
 public:
  static constexpr std::size_t kCapacity = 1 << 20;

  explicit OutputBuffer(std::FILE* out);
  ~OutputBuffer();
  OutputBuffer(const OutputBuffer&) = delete;
  OutputBuffer& operator=(const OutputBuffer&) = delete;

  void Append(std::string_view text) {
    char* out = Room(text.size());
    std::memcpy(out, text.data(), text.size());
    used_ += text.size();
  }
  // text and a line feed.
  void Line(std::string_view text) {
    Append(text);
    EndLine();
  }
  void AppendUtf16(std::u16string_view text);
  // Two upper-case hexadecimal digits per byte.
  void AppendHex(const std::uint8_t* bytes, std::size_t count);
  // Ends the line; writes the buffer out when it is full.
  void EndLine() {
    *Room(1) = '\n';
    if (++used_ >= kCapacity) Flush();
  }
  void Flush();
  bool Failed() const { return failed_; }

 private:
  // Where n more bytes go: the buffer is written out first when they would
  // not fit behind the capacity (a field larger than the whole buffer is
  // written from a buffer grown for it).
  char* Room(std::size_t n) {
    if (used_ + n > size_) Make(n);
    return buffer_.get() + used_;
  }
  void Make(std::size_t n);

  std::FILE* out_;
  std::unique_ptr<char[]> buffer_;
  std::size_t size_ = 0;  // capacity plus the room of one field
  std::size_t used_ = 0;
  bool failed_ = false;
};

}  // namespace kv::cli
