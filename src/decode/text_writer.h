// A bounded writer of text into a fixed buffer of narrow or UTF-16 units.
//
// Instruction text is made on every listing line and on every find step, so
// it never allocates and never goes through printf: numbers are written by
// hand with upper-case hexadecimal digits. The writer holds a cursor into a
// caller's buffer of `capacity` units (at least 1); it writes at most
// capacity - 1 units and Finish() adds the terminator, so no input can make it
// write past the buffer (longer text is cut). The texts it is given are ASCII
// (names are appended in the buffer's own encoding by AppendUnits).
// Invariant: buf_ <= pos_ <= last_.
#pragma once

#include <cstdint>
#include <string_view>

namespace kv {

template <typename C>
class TTextWriter {
 public:
  TTextWriter(C* buffer, int capacity)
      : buf_(buffer), pos_(buffer), last_(buffer + (capacity > 0 ? capacity - 1 : 0)) {}

  int Length() const { return static_cast<int>(pos_ - buf_); }
  C* Position() const { return pos_; }
  std::ptrdiff_t Room() const { return last_ - pos_; }
  // Drops what was written after `position` (a value of Position()).
  void Rewind(C* position) { pos_ = position; }
  // Moves the cursor over units the caller wrote itself (at most Room()).
  void Advance(int count) { pos_ += count; }

  void Put(char c) {
    if (pos_ < last_) *pos_++ = static_cast<C>(c);
  }

  void Append(std::string_view text) {
    const std::size_t n = text.size();
    if (static_cast<std::size_t>(last_ - pos_) >= n) {
      for (std::size_t i = 0; i < n; ++i) pos_[i] = static_cast<C>(text[i]);
      pos_ += n;
      return;
    }
    for (char c : text) Put(c);
  }

  // Appends zero-terminated units of the buffer's own type (a name).
  void AppendUnits(const C* text) {
    for (; *text != 0 && pos_ < last_; ++text) *pos_++ = *text;
  }

  // Appends `count` blanks.
  void Spaces(int count) {
    if (count > 0 && last_ - pos_ >= count) {
      for (int i = 0; i < count; ++i) pos_[i] = static_cast<C>(' ');
      pos_ += count;
      return;
    }
    for (; count > 0 && pos_ < last_; --count) *pos_++ = static_cast<C>(' ');
  }

  // Exactly `digits` upper-case hexadecimal digits of the low 4 x digits bits
  // of value (1 <= digits <= 16): the "%02X" of the low byte, "%08X" of the
  // low dword, "%016I64X" of the whole value.
  void HexFixed(std::uint64_t value, int digits) {
    if (last_ - pos_ >= digits) {
      for (int i = digits - 1; i >= 0; --i) {
        pos_[i] = static_cast<C>(kHexDigits[value & 0xF]);
        value >>= 4;
      }
      pos_ += digits;
      return;
    }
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
  const C* Finish() {
    *pos_ = 0;
    return buf_;
  }

 private:
  static constexpr char kHexDigits[] = "0123456789ABCDEF";
  C* buf_;
  C* pos_;
  C* last_;
};

using TextWriter = TTextWriter<char>;
using TextWriterW = TTextWriter<char16_t>;

}  // namespace kv
