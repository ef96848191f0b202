/*
 * Builds the record with its path and keeps byte-exact copies of it.
 */
#include "document/parse_record.h"

#include <cstring>

namespace kv {

ParseRecord::ParseRecord(std::u16string_view path) {
  const std::size_t pathBytes = path.size() * sizeof(char16_t);
  // For a path of 5 units this is 48 + 10 + 2 = 60 bytes, held in 8 zeroed words.
  byteSize_ = kPathOffset + pathBytes + sizeof(char16_t);
  // The () value-initializes the storage, so every field and the terminating zero start at 0.
  storage_.reset(new std::uint64_t[(byteSize_ + 7) / 8]());
  Put(kNameLengthOffset, static_cast<std::uint32_t>(pathBytes));
  if (pathBytes != 0) std::memcpy(Data() + kPathOffset, path.data(), pathBytes);
}

ParseRecord::ParseRecord(const ParseRecord& other) : byteSize_(other.byteSize_) {
  storage_.reset(new std::uint64_t[(byteSize_ + 7) / 8]());
  std::memcpy(Data(), other.Data(), byteSize_);
}

ParseRecord& ParseRecord::operator=(const ParseRecord& other) {
  if (this != &other) {
    // Building the copy first leaves *this unchanged if the allocation throws.
    ParseRecord copy(other);
    storage_ = std::move(copy.storage_);
    byteSize_ = copy.byteSize_;
  }
  return *this;
}

const char16_t* ParseRecord::Path() const {
  return reinterpret_cast<const char16_t*>(Data() + kPathOffset);
}

}  // namespace kv
