// ParseRecord: the parse record (FILE_PARSE_DATA) of one file, as the open-
// file dialog confirmed it and the document takes it over.
//
// The record is kept in the byte layout that parser libraries read (all
// integers little-endian, 8-byte aligned storage):
//    0  u32  length of the path in bytes, without the terminating zero
//    4  u32  document identifier (0 until the main parser's OnFileOpen ran)
//    8  u32  file flags (kFileFlag*)
//   12  u16  code size: 16, 32 or 64; 0 opens the file as data
//   14  u16  processor: 1 x86, 0 none
//   16  i64  base address
//   24  8 bytes reserved, 32  8 bytes reserved
//   40  u32, 44 u32  program-private, kept 0 (the parsers travel beside the
//                    record in OpenRequest: pointers do not fit 32 bits here)
//   48  the path, UTF-16, zero-terminated
// so Data() can be handed to a plug-in as it is. Accessors read and write the
// fields in place; the path is fixed at construction.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

#include "foundation/strings.h"
#include "foundation/types.h"

namespace kv {

// File flags (offset 8).
inline constexpr std::uint32_t kFileFlagParallel = 1u << 4;
inline constexpr std::uint32_t kFileFlagChooseData = 1u << 8;
inline constexpr std::uint32_t kFileFlagChoose16 = 1u << 9;
inline constexpr std::uint32_t kFileFlagChoose32 = 1u << 10;
inline constexpr std::uint32_t kFileFlagChoose64 = 1u << 11;
inline constexpr std::uint32_t kFileFlagEditBase = 1u << 12;
inline constexpr std::uint32_t kFileFlagChooseOrder = 1u << 13;
inline constexpr std::uint32_t kFileFlagBigEndian = 1u << 14;
inline constexpr std::uint32_t kFileFlagRefers = 1u << 15;
inline constexpr std::uint32_t kFileFlagWideOdd = 1u << 20;
inline constexpr std::uint32_t kFileFlagWideEven = 1u << 21;
inline constexpr std::uint32_t kFileFlagAscii = 1u << 22;
inline constexpr std::uint32_t kFileFlagStringScans = kFileFlagWideOdd | kFileFlagWideEven | kFileFlagAscii;

inline constexpr std::uint16_t kProcessorX86 = 1;

class ParseRecord {
 public:
  static constexpr std::size_t kNameLengthOffset = 0;
  static constexpr std::size_t kDocumentOffset = 4;
  static constexpr std::size_t kFlagsOffset = 8;
  static constexpr std::size_t kCodeSizeOffset = 12;
  static constexpr std::size_t kProcessorOffset = 14;
  static constexpr std::size_t kBaseOffset = 16;
  static constexpr std::size_t kSecondParserOffset = 40;
  static constexpr std::size_t kMainParserOffset = 44;
  static constexpr std::size_t kPathOffset = 48;

  // A record for path with every other field 0.
  explicit ParseRecord(std::u16string_view path);
  ParseRecord(const ParseRecord& other);
  ParseRecord& operator=(const ParseRecord& other);

  std::uint32_t DocumentId() const { return Get<std::uint32_t>(kDocumentOffset); }
  void SetDocumentId(std::uint32_t id) { Put(kDocumentOffset, id); }
  std::uint32_t Flags() const { return Get<std::uint32_t>(kFlagsOffset); }
  void SetFlags(std::uint32_t flags) { Put(kFlagsOffset, flags); }
  std::uint16_t CodeSize() const { return Get<std::uint16_t>(kCodeSizeOffset); }
  void SetCodeSize(std::uint16_t bits) { Put(kCodeSizeOffset, bits); }
  std::uint16_t Processor() const { return Get<std::uint16_t>(kProcessorOffset); }
  void SetProcessor(std::uint16_t processor) { Put(kProcessorOffset, processor); }
  Address BaseAddress() const { return Get<std::int64_t>(kBaseOffset); }
  void SetBaseAddress(Address base) { Put(kBaseOffset, base); }

  const char16_t* Path() const;
  StringW FileName() const { return StringW(Path()); }

  // The bytes in the layout above, for a parser library.
  std::uint8_t* Data() { return reinterpret_cast<std::uint8_t*>(storage_.get()); }
  const std::uint8_t* Data() const { return reinterpret_cast<const std::uint8_t*>(storage_.get()); }
  std::size_t ByteSize() const { return byteSize_; }

 private:
  template <typename T>
  T Get(std::size_t offset) const;
  template <typename T>
  void Put(std::size_t offset, T value);

  std::unique_ptr<std::uint64_t[]> storage_;
  std::size_t byteSize_ = 0;
};

template <typename T>
T ParseRecord::Get(std::size_t offset) const {
  T value;
  std::memcpy(&value, Data() + offset, sizeof(T));
  return value;
}

template <typename T>
void ParseRecord::Put(std::size_t offset, T value) {
  std::memcpy(Data() + offset, &value, sizeof(T));
}

}  // namespace kv
