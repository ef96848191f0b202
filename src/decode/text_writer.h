// A bounded writer of narrow text into a fixed buffer.
//
// Instruction text is made on every listing line and on every find step, so
// it never allocates and never goes through printf: numbers are written by
// hand with upper-case hexadecimal digits. The writer holds a cursor into a
// caller's buffer of `capacity` bytes (at least 1); it writes at most capacity - 1 bytes
// and Finish() adds the terminator, so no input can make it write past the
// buffer (longer text is cut). Invariant: buf_ <= pos_ <= last_.
#pragma once

#include <cstdint>
#include <string_view>

namespace kv {

class TextWriter {
 public:
  TextWriter(char* buffer, int capacity)
      : buf_(buffer), pos_(buffer), last_(buffer + (capacity > 0 ? capacity - 1 : 0)) {}

  int Length() const { return static_cast<int>(pos_ - buf_); }
  char* Position() const { return pos_; }
  // Drops what was written after `position` (a value of Position()).
  void Rewind(char* position) { pos_ = position; }

  void Put(char c) {
    if (pos_ < last_) *pos_++ = c;
  }

  void Append(std::string_view text) {
    for (char c : text) {
      if (pos_ >= last_) return;
      *pos_++ = c;
    }
  }

  // Appends `count` blanks.
  void Spaces(int count) {
    for (; count > 0 && pos_ < last_; --count) *pos_++ = ' ';
  }

  // Exactly `digits` upper-case hexadecimal digits of the low 4 x digits bits
  // of value (1 <= digits <= 16): the "%02X" of the low byte, "%08X" of the
  // low dword, "%016I64X" of the whole value.
  void HexFixed(std::uint64_t value, int digits) {
    char scratch[16];
    for (int i = digits - 1; i >= 0; --i) {
      scratch[i] = kHexDigits[value & 0xF];
      value >>= 4;
    }
    Append(std::string_view(scratch, static_cast<std::size_t>(digits)));
  }

  // At least `minDigits` hexadecimal digits, more when the value needs them:
  // the "%.4X" of C.
  void HexMin(std::uint64_t value, int minDigits) {
    int digits = 1;
    for (std::uint64_t rest = value >> 4; rest != 0; rest >>= 4) ++digits;
    HexFixed(value, digits > minDigits ? digits : minDigits);
  }

  // The decimal digits of value (the "%d" of C).
  void Decimal(std::int64_t value) {
    std::uint64_t magnitude = static_cast<std::uint64_t>(value);
    if (value < 0) {
      Put('-');
      magnitude = 0 - magnitude;
    }
    char scratch[20];
    int n = 0;
    do {
      scratch[n++] = static_cast<char>('0' + magnitude % 10);
      magnitude /= 10;
    } while (magnitude != 0);
    while (n > 0) Put(scratch[--n]);
  }

  // Terminates the text and returns the start of the buffer.
  const char* Finish() {
    *pos_ = '\0';
    return buf_;
  }

 private:
  static constexpr char kHexDigits[] = "0123456789ABCDEF";
  char* buf_;
  char* pos_;
  char* last_;
};

}  // namespace kv
