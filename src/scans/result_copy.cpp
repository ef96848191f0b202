// Result list copies: the text form written into one buffer.
#include "scans/result_copy.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

#include "document/file_document.h"
#include "foundation/address_text.h"
#include "scans/b_result_diza.h"

namespace kv {

namespace {

// Writes the text form into out (at least ResultCopyBytes / 2 units, or
// nothing when out is null); returns its length in units.
std::size_t WriteText(const BResultDiza& list, int addressWidth, char16_t* out) {
  std::size_t n = 0;
  auto put = [&](const char16_t* text, std::size_t length) {
    if (out != nullptr) std::memcpy(out + n, text, length * sizeof(char16_t));
    n += length;
  };
  for (int i = 0; i < list.Count(); ++i) {
    const _RESULT_DIZA& line = list.At(i);
    const AddressText address(line.position.address, addressWidth);
    const char16_t* text = line.text != nullptr ? line.text : u"";
    put(address.Text(), std::char_traits<char16_t>::length(address.Text()));
    put(u" ", 1);
    put(text, std::char_traits<char16_t>::length(text));
    put(u"\n", 1);
  }
  return n;
}

}  // namespace

char16_t* ResultCopyTarget::AllocateBuffer(std::size_t units) { return new (std::nothrow) char16_t[units]; }

void ResultCopyTarget::FreeBuffer(char16_t* buffer) { delete[] buffer; }

StringW ResultListText(const BResultDiza& list, int addressWidth) {
  LockGuard guard(list.Lock());
  StringW text;
  text.resize(WriteText(list, addressWidth, nullptr));
  WriteText(list, addressWidth, text.data());
  return text;
}

std::size_t ResultCopyBytes(const BResultDiza& list, int addressWidth) {
  LockGuard guard(list.Lock());
  const auto n = static_cast<std::size_t>(list.Count());
  return list.PoolBytes() + n * (static_cast<std::size_t>(addressWidth) + 3) * 2 + 2;
}

bool CopyResults(FileDocument& document, const BResultDiza& list, ResultCopyTarget& target) {
  LockGuard guard(list.Lock());
  if (list.Count() == 0) return false;
  const int width = document.AddressWidth();
  // The pool's bytes bound the texts; an address text wider than the
  // document's width (an address past the highest segment) gets room too.
  const std::size_t bytes = ResultCopyBytes(list, width);
  const std::size_t need = WriteText(list, width, nullptr) + 1;
  const std::size_t units = std::max(bytes / sizeof(char16_t), need);
  const int kb = static_cast<int>(std::min<std::size_t>(bytes / 1024, INT32_MAX));
  char16_t* buffer = target.AllocateBuffer(units);
  if (buffer == nullptr) {
    document.LogShown(u"No free memory (%dKb)", kb);
    return false;
  }
  const std::size_t length = WriteText(list, width, buffer);
  buffer[length] = 0;
  const bool put = target.PutText(std::u16string_view(buffer, length));
  target.FreeBuffer(buffer);
  if (!put) document.LogShown(u"ClipboardCopy failed for %dKb", kb);
  return put;
}

}  // namespace kv
