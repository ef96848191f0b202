// BMakerStringz: the run of strings, the two scans and the string records.
#include "listing/b_maker_stringz.h"

#include <algorithm>
#include <cstring>

#include "document/file_document.h"
#include "listing/diza.h"

namespace kv {

BMakerStringz::BMakerStringz(FileDocument& document, const char16_t* name, std::uint32_t characterSize)
    : BMaker(document, name), characterSize_(characterSize) {}

// The result is in characters, so Make multiplies it by characterSize_ to get a byte limit: with
// StringzMaxLength 256 and UTF-16, the run may cover 255 characters, which is 510 bytes.
std::int64_t BMakerStringz::MaxCharacters() const {
  return std::max<std::int64_t>(document_.GetOptions().File.StringzMaxLength.Value() - 1, 1);
}

// limit is fixed at the first string's start, so the cap counts the characters of every string of
// the run together. found_ and terminator_ are reset before each pass so that they describe only
// the string just scanned.
bool BMakerStringz::Make(Address start, std::int64_t count) {
  const Address limit = start + MaxCharacters() * characterSize_;
  Address address = start;
  std::int64_t remaining = count;
  for (bool first = true;; first = false) {
    found_ = 0;
    terminator_ = false;
    const bool made = BMaker::Make(address, remaining);
    // A refused first string is the command's failure, not a success.
    if (found_ == 0 || (first && !made)) return false;
    // found_ counts characters. For example, 5 UTF-16 characters move address on by 10 bytes.
    const std::int64_t bytes = static_cast<std::int64_t>(found_) * characterSize_;
    address += bytes;
    if (address >= limit) {
      document_.Log(u"%s", u"Break, stringz too long");
      return true;
    }
    // A count of -1 means no requested bytes and stays -1. Any other count shrinks by the bytes
    // just used.
    if (remaining != -1) remaining -= bytes;
    // A string that ended after CR/LF without a 0 does not end the run, so the next pass makes the
    // following string.
    if (!made || terminator_) return true;
  }
}

template <typename C>
void TMakerStringz<C>::ComputeEnd() {
  constexpr std::int64_t kSize = sizeof(C);
  // Without a count the scan may reach the region's end; with one it stops at start_ + count_
  // bytes.
  const Address limit = count_ == -1 ? regionEnd_ : start_ + count_;
  end_ = start_;
  // Less room than one character leaves end_ at start_ and found_ unchanged.
  if (limit == kNoAddress || limit - start_ < kSize) return;

  const std::int64_t requested = std::min(MaxCharacters(), (limit - start_) / kSize);
  // The buffer is zero-filled before the read, so any character the read does not fill acts as a
  // terminator.
  buffer_.assign(static_cast<std::size_t>(requested) + 1, C{0});
  document_.ReadBytes(start_, buffer_.data(), static_cast<int>(requested * kSize));

  std::int64_t i = 0;
  bool lineEnd = false;
  // For "ab\r\nc" the loop stops at 'c' with i = 4 and no terminator. For "ab\0" it stops at i = 2
  // with terminator_ set.
  for (;; ++i) {
    const C c = buffer_[static_cast<std::size_t>(i)];
    if (c == 0) {
      terminator_ = true;
      break;
    }
    if (c == 0x0D || c == 0x0A) {
      lineEnd = true;
    } else if (lineEnd) {
      break;
    }
  }
  if constexpr (kSize == 2) {
    if (count_ == -1) {
      for (std::int64_t k = 0; k < i; ++k) {
        if (!IsStringzUnit(buffer_[static_cast<std::size_t>(k)])) throw EMaker(kMakerNoUnicode);
      }
    }
  }
  // When i == requested the 0 is the sentinel rather than file data, so it is not counted, though
  // terminator_ stays true and the run ends.
  if (terminator_ && i < requested) ++i;
  found_ = static_cast<std::uint32_t>(i);
  end_ = start_ + i * kSize;
}

// These explicit instantiations match the extern declarations of the header.
template class TMakerStringz<std::uint8_t>;
template class TMakerStringz<char16_t>;

void MakerAsciiz::WriteRecord() {
  static constexpr std::int32_t kTypes[] = {kStringzAnsi, kStringzOem, kStringzUtf8};
  // The index is clamped to 0-2, which keeps both kTypes and the record's codepage in range. Index
  // 2 gives record codepage 3 and kStringzUtf8.
  const std::int32_t codepage = std::clamp(document_.GetOptions().File.StringCodepage.Index(), 0, 2);
  table_->Put(start_, DizaAsciizRecord(found_, static_cast<std::uint32_t>(codepage) + 1));
  if (DocumentStringScan* strings = document_.StringScan()) strings->AddString(start_, static_cast<std::int32_t>(found_), kTypes[codepage]);
}

void MakerUnicode::WriteRecord() {
  // DizaUnicodeRecord keeps only the low 16 bits of found_ as the length.
  table_->Put(start_, DizaUnicodeRecord(found_));
  if (DocumentStringScan* strings = document_.StringScan()) strings->AddString(start_, static_cast<std::int32_t>(found_), kStringzUtf16);
}

}  // namespace kv
