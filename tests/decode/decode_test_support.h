// Test helpers for the decoder: hex text to bytes, a one-call decode, and a
// document of byte ranges for the engine.
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "decode/decode_data.h"
#include "decode/decode_host.h"
#include "decode/ia32_decode.h"
#include "decode/names_table.h"

namespace kv::decode_test {

// "8B 45 08" -> its bytes, padded with zeros to at least 32 so that a decode
// may read its 25 bytes.
inline std::vector<std::uint8_t> Hex(const std::string& text) {
  std::vector<std::uint8_t> bytes;
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] == ' ') {
      ++i;
      continue;
    }
    bytes.push_back(static_cast<std::uint8_t>(std::stoi(text.substr(i, 2), nullptr, 16)));
    i += 2;
  }
  bytes.resize(bytes.size() + 32, 0);
  return bytes;
}

inline std::string Repeat(const std::string& unit, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += unit + " ";
  return text;
}

inline DECODE_DATA DecodeHex(int mode, const std::string& hex,
                             std::uint32_t options = kStartupDecodeOptions,
                             Address address = 0x1000) {
  static thread_local std::vector<std::uint8_t> bytes;  // outlives the record's pointers
  bytes = Hex(hex);
  DECODE_DATA record;
  DecodeIa32(record, mode, address, bytes.data(), options);
  return record;
}

inline std::string MnemonicOf(const DECODE_DATA& record) {
  return MnemonicName(EntryMnemonic(record.entry));
}

// A document made of byte ranges; every other address is unreadable.
class ByteDocument : public DecodeHost {
 public:
  void Put(Address address, const std::vector<std::uint8_t>& bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes_[address + static_cast<Address>(i)] = bytes[i];
  }
  int ReadBytes(Address address, void* out, int count) const override {
    ++reads;
    last_read_address = address;
    last_read_count = count;
    int n = 0;
    for (; n < count; ++n) {
      const auto it = bytes_.find(address + n);
      if (it == bytes_.end()) break;
      static_cast<std::uint8_t*>(out)[n] = it->second;
    }
    return n;
  }
  bool IsInSegment(Address address) const override { return bytes_.count(address) != 0; }
  int NameAt(Address, char16_t* out, int) const override {
    out[0] = 0;
    return 0;
  }

  mutable int reads = 0;
  mutable Address last_read_address = kNoAddress;
  mutable int last_read_count = 0;

 private:
  std::map<Address, std::uint8_t> bytes_;
};

}  // namespace kv::decode_test
