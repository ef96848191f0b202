/*
 * Builds a zero-filled probe record around a path, copies it deeply, and turns it into a parse
 * record that keeps the header bytes a parser filled in.
 */
#include "parsers/probe_record.h"

namespace kv {

ProbeRecord::ProbeRecord(std::u16string_view path) {
  const std::size_t pathBytes = path.size() * sizeof(char16_t);
  // For a 3-character path: 6 path bytes, so 40 + 6 + 2 = 48 bytes, or six zeroed 8-byte words;
  // the zeroing supplies the terminator and every other field.
  byteSize_ = kPathOffset + pathBytes + sizeof(char16_t);
  storage_.reset(new std::uint64_t[(byteSize_ + 7) / 8]());
  Put(ParseRecord::kNameLengthOffset, static_cast<std::uint32_t>(pathBytes));
  if (pathBytes != 0) std::memcpy(Data() + kPathOffset, path.data(), pathBytes);
}

ProbeRecord::ProbeRecord(const ProbeRecord& other) : byteSize_(other.byteSize_) {
  storage_.reset(new std::uint64_t[(byteSize_ + 7) / 8]());
  std::memcpy(Data(), other.Data(), byteSize_);
}

ProbeRecord& ProbeRecord::operator=(const ProbeRecord& other) {
  if (this != &other) {
    // Copying first leaves this record unchanged if the allocation throws.
    ProbeRecord copy(other);
    storage_ = std::move(copy.storage_);
    byteSize_ = copy.byteSize_;
  }
  return *this;
}

std::unique_ptr<ParseRecord> ProbeRecord::MakeParseRecord() const {
  auto record = std::make_unique<ParseRecord>(std::u16string_view(Path(), NameLength() / sizeof(char16_t)));
  // Bytes 0-39 as they are, length included (the path is the same).
  std::memcpy(record->Data(), Data(), kHeaderSize);
  return record;
}

}  // namespace kv
