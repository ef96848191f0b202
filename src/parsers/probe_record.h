// ProbeRecord: the probe record (FILE_PROBE_DATA) that a parser fills in when
// it is asked whether it knows a file.
//
// The record is kept in the byte layout that parser libraries read (see
// sdk/kvn_api.h; all integers little-endian, 8-byte aligned storage):
//    0  u32  length of the path in bytes, without the terminating zero
//    4  u32  document identifier, always 0 here
//    8  u32  file flags, 0 on entry
//   12  u16  code size (16, 32, 64; 0 = data), 14 u16 processor (1 = x86)
//   16  i64  base address, 24 and 32: 8 reserved bytes each, 0
//   40  the path, UTF-16, zero-terminated
// A record is allocated for 42 + length bytes (rounded up to whole 8-byte
// words), so Data() can be handed to a plug-in as it is. The path is fixed at
// construction; the accessors read and write the fields in place.
// MakeParseRecord turns a filled record into the parse record of the file:
// bytes 0-39 copied, the two program-private words 0, the path behind them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

#include "document/parse_record.h"
#include "foundation/strings.h"
#include "foundation/types.h"

namespace kv {

class ProbeRecord {
 public:
  static constexpr std::size_t kHeaderSize = 40;
  static constexpr std::size_t kPathOffset = 40;

  // A record for path with every other field 0.
  explicit ProbeRecord(std::u16string_view path);
  ProbeRecord(const ProbeRecord& other);
  ProbeRecord& operator=(const ProbeRecord& other);

  std::uint32_t NameLength() const { return Get<std::uint32_t>(ParseRecord::kNameLengthOffset); }
  std::uint32_t DocumentId() const { return Get<std::uint32_t>(ParseRecord::kDocumentOffset); }
  std::uint32_t Flags() const { return Get<std::uint32_t>(ParseRecord::kFlagsOffset); }
  void SetFlags(std::uint32_t flags) { Put(ParseRecord::kFlagsOffset, flags); }
  std::uint16_t CodeSize() const { return Get<std::uint16_t>(ParseRecord::kCodeSizeOffset); }
  void SetCodeSize(std::uint16_t bits) { Put(ParseRecord::kCodeSizeOffset, bits); }
  std::uint16_t Processor() const { return Get<std::uint16_t>(ParseRecord::kProcessorOffset); }
  void SetProcessor(std::uint16_t processor) { Put(ParseRecord::kProcessorOffset, processor); }
  Address BaseAddress() const { return Get<std::int64_t>(ParseRecord::kBaseOffset); }
  void SetBaseAddress(Address base) { Put(ParseRecord::kBaseOffset, base); }

  const char16_t* Path() const { return reinterpret_cast<const char16_t*>(Data() + kPathOffset); }
  StringW FileName() const { return StringW(Path()); }

  // The parse record made from this record (see the file comment).
  std::unique_ptr<ParseRecord> MakeParseRecord() const;

  // The bytes in the layout above, for a parser library.
  std::uint8_t* Data() { return reinterpret_cast<std::uint8_t*>(storage_.get()); }
  const std::uint8_t* Data() const { return reinterpret_cast<const std::uint8_t*>(storage_.get()); }
  // 42 + the path's byte length.
  std::size_t ByteSize() const { return byteSize_; }

 private:
  template <typename T>
  T Get(std::size_t offset) const {
    T value;
    std::memcpy(&value, Data() + offset, sizeof(T));
    return value;
  }
  template <typename T>
  void Put(std::size_t offset, T value) {
    std::memcpy(Data() + offset, &value, sizeof(T));
  }

  std::unique_ptr<std::uint64_t[]> storage_;
  std::size_t byteSize_ = 0;
};

}  // namespace kv
