// Text built in memory the caller owns, for code that may not allocate: the
// crash report runs inside a signal handler, where malloc and stdio are off
// limits. Appending never overflows: text beyond the capacity is dropped and
// Truncated() says so. The text always stays zero-terminated.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kv {

class FixedText {
 public:
  FixedText(char* buffer, std::size_t capacity) : buffer_(buffer), capacity_(capacity) {
    if (capacity_ > 0) buffer_[0] = '\0';
  }

  const char* Data() const { return buffer_; }
  std::size_t Length() const { return length_; }
  bool Truncated() const { return truncated_; }
  void Clear() {
    length_ = 0;
    truncated_ = false;
    if (capacity_ > 0) buffer_[0] = '\0';
  }

  FixedText& Add(char c) {
    if (length_ + 1 < capacity_) {
      buffer_[length_++] = c;
      buffer_[length_] = '\0';
    } else {
      truncated_ = true;
    }
    return *this;
  }
  FixedText& Add(const char* text) {
    if (text != nullptr)
      while (*text != '\0') Add(*text++);
    return *this;
  }
  // Upper-case hexadecimal with at least `digits` digits (more when needed).
  FixedText& AddHex(std::uint64_t value, int digits) {
    char reversed[16];
    int count = 0;
    do {
      reversed[count++] = "0123456789ABCDEF"[value & 0xF];
      value >>= 4;
    } while (value != 0);
    for (int pad = count; pad < digits && pad < 16; ++pad) Add('0');
    while (count > 0) Add(reversed[--count]);
    return *this;
  }
  FixedText& AddDecimal(std::uint64_t value, int digits = 1) {
    char reversed[20];
    int count = 0;
    do {
      reversed[count++] = static_cast<char>('0' + value % 10);
      value /= 10;
    } while (value != 0);
    for (int pad = count; pad < digits && pad < 20; ++pad) Add('0');
    while (count > 0) Add(reversed[--count]);
    return *this;
  }

 private:
  char* buffer_;
  std::size_t capacity_;
  std::size_t length_ = 0;
  bool truncated_ = false;
};

}  // namespace kv
