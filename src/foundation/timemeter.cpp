// The elapsed-time meter. The process clock is a 32-bit millisecond count, so
// differences are taken modulo 2^32 and survive its wrap.
#include "foundation/timemeter.h"

#include "foundation/digits.h"
#include "platform/clock.h"

namespace kv {
namespace {

// Writes the decimal digits that digits::Decimal puts in number, after enough '0' units to reach
// minDigits, and returns the units written without a terminator; Put(out, 7, 2) writes "07" and
// returns 2.
int Put(char16_t* out, std::uint32_t value, int minDigits) {
  char16_t number[20];
  const int n = digits::Decimal(number, value);
  int length = 0;
  for (int pad = minDigits - n; pad > 0; --pad) out[length++] = u'0';
  for (int i = 0; i < n; ++i) out[length++] = number[i];
  return length;
}

// Copies text up to, but not including, its terminator and returns the units copied, so callers
// can keep appending at out + n.
int PutText(char16_t* out, const char16_t* text) {
  int n = 0;
  while (text[n] != 0) {
    out[n] = text[n];
    ++n;
  }
  return n;
}

}  // namespace

void HTimemeter::Start() {
  start_ = ProcessClockMs();
  running_ = true;
}

void HTimemeter::Stop() {
  if (!running_) return;
  elapsed_ = ProcessClockMs() - start_;
  start_ = 0;
  running_ = false;
}

const char16_t* HTimemeter::Text() {
  DurationText(elapsed_, text_);
  return text_;
}

int HTimemeter::DurationText(std::uint32_t ms, char16_t* out) {
  // Each part is taken from whole minutes or seconds of ms. For ms = 3 723 004: h = 1, m = 62 - 60
  // = 2, s = 3723 - 3720 = 3, giving "1h 02m 03s".
  const std::uint32_t h = ms / 3600000;
  const std::uint32_t m = ms / 60000 - 60 * h;
  const std::uint32_t s = ms / 1000 - 60 * (ms / 60000);
  int n = 0;
  if (ms == 0) {
    n = PutText(out, u"0s");
  } else if (h > 0) {
    n = Put(out, h, 1);
    n += PutText(out + n, u"h ");
    n += Put(out + n, m, 2);
    n += PutText(out + n, u"m ");
    n += Put(out + n, s, 2);
    out[n++] = u's';
  } else if (m > 0) {
    n = Put(out, m, 1);
    n += PutText(out + n, u"m ");
    n += Put(out + n, s, 2);
    out[n++] = u's';
  } else if (s < 5) {
    n = Put(out, s, 1);
    out[n++] = u'.';
    n += Put(out + n, ms % 1000, 3);
    out[n++] = u's';
  } else {
    n = Put(out, s, 1);
    out[n++] = u's';
  }
  // The largest ms, 2^32 - 1, gives "1193h 02m 47s", 13 units, so the text and its terminator
  // always fit kTextUnits.
  out[n] = 0;
  return n;
}

}  // namespace kv
