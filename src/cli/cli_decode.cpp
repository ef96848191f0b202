// korvane-cli decode: instructions from hexadecimal bytes given on the command
// line, one line each: address text, the bytes, the instruction text.
//
// The bytes stand in a small document of their own (one segment from the
// start address), so the address width follows the same rule as in a
// listing. The buffer keeps the decoder's read slack of zero bytes behind the
// last byte; an instruction cut by the end shows as far as it was decoded.
#include <cctype>
#include <algorithm>
#include <cstring>
#include <string_view>
#include <string>
#include <vector>

#include "cli/cli_command.h"
#include "decode/decode_data.h"
#include "decode/decode_engine_ia32.h"
#include "decode/decode_host.h"
#include "foundation/address_text.h"
#include "foundation/parse_number.h"
#include "foundation/utf8.h"

namespace kv::cli {
namespace {

// The bytes of the command line seen as a document without names.
class BytesHost final : public DecodeHost {
 public:
  BytesHost(Address start, const std::vector<std::uint8_t>& bytes) : start_(start), bytes_(bytes) {}

  int ReadBytes(Address address, void* out, int count) const override {
    if (address < start_ || address - start_ >= static_cast<Address>(bytes_.size())) return 0;
    const auto offset = static_cast<std::size_t>(address - start_);
    const int available = static_cast<int>(bytes_.size() - offset);
    const int n = count < available ? count : available;
    std::memcpy(out, bytes_.data() + offset, static_cast<std::size_t>(n));
    return n;
  }
  bool IsInSegment(Address address) const override {
    return address >= start_ && address - start_ < static_cast<Address>(bytes_.size());
  }
  int NameAt(Address, char16_t* out, int) const override {
    out[0] = 0;
    return 0;
  }

 private:
  Address start_;
  const std::vector<std::uint8_t>& bytes_;
};

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Appends the pairs of one argument; spaces between pairs are allowed.
void AppendHexBytes(const std::string& text, std::vector<std::uint8_t>& bytes) {
  int high = -1;
  for (char c : text) {
    if (std::isspace(static_cast<unsigned char>(c))) {
      if (high >= 0) throw UsageError{"odd number of hex digits in '" + text + "'"};
      continue;
    }
    const int digit = HexDigit(c);
    if (digit < 0) throw UsageError{"not a hexadecimal byte: '" + text + "'"};
    if (high < 0) {
      high = digit;
    } else {
      bytes.push_back(static_cast<std::uint8_t>(high << 4 | digit));
      high = -1;
    }
  }
  if (high >= 0) throw UsageError{"odd number of hex digits in '" + text + "'"};
}

// A hexadecimal address: digits with optional 0x and backtick separators,
// nothing else (ParseNumber alone would stop quietly at a stray character).
Address ParseHexAddress(const std::string& text) {
  std::string_view digits(text);
  if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) digits.remove_prefix(2);
  bool valid = !digits.empty();
  for (char c : digits) valid = valid && (HexDigit(c) >= 0 || c == '`');
  std::int64_t value = 0;
  if (!valid || !ParseNumber(text, 16, value) || value < 0) throw UsageError{"bad address '" + text + "'"};
  return value;
}

}  // namespace

int RunDecode(const Arguments& args, const CommandIo& io) {
  int mode = 32;
  Address address = 0;
  std::vector<std::uint8_t> bytes;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--mode" || arg == "--address") {
      if (i + 1 >= args.size()) throw UsageError{arg + " needs a value"};
      const std::string& value = args[++i];
      if (arg == "--address") {
        address = ParseHexAddress(value);
      } else if (value == "16" || value == "32" || value == "64") {
        mode = std::stoi(value);
      } else {
        throw UsageError{"--mode must be 16, 32 or 64"};
      }
    } else if (arg.size() > 1 && arg[0] == '-' && arg[1] == '-') {
      throw UsageError{"unknown option " + arg};
    } else {
      AppendHexBytes(arg, bytes);
    }
  }
  if (bytes.empty()) throw UsageError{"decode needs bytes"};

  BytesHost host(address, bytes);
  DecodeEngineIa32 engine(&host, mode);
  AddressText addressText(AddressWidth(address + static_cast<Address>(bytes.size())));

  std::vector<std::uint8_t> buffer(bytes);
  buffer.resize(bytes.size() + kDecodeReadLimit, 0);
  static const char kHex[] = "0123456789ABCDEF";
  std::string line;
  for (std::size_t offset = 0; offset < bytes.size();) {
    const Address at = address + static_cast<Address>(offset);
    int length = engine.Decode(at, buffer.data() + offset);
    if (length < 1) length = 1;
    const std::size_t shown = std::min<std::size_t>(static_cast<std::size_t>(length), bytes.size() - offset);
    line = Utf16ToUtf8(addressText.Format(at));
    line += '\t';
    for (std::size_t k = 0; k < shown; ++k) {
      line += kHex[bytes[offset + k] >> 4];
      line += kHex[bytes[offset + k] & 15];
    }
    line += '\t';
    if (shown < static_cast<std::size_t>(length)) {
      // Cut by the end of the bytes: shown as bytes, as the listing shows an
      // instruction cut by its segment end.
      for (std::size_t k = 0; k < shown; ++k) {
        line += k == 0 ? "db  " : ",";
        line += kHex[bytes[offset + k] >> 4];
        line += kHex[bytes[offset + k] & 15];
      }
    } else {
      line += Utf16ToUtf8(engine.GetText());
    }
    line += '\n';
    std::fputs(line.c_str(), io.out);
    offset += static_cast<std::size_t>(length);
  }
  return kExitOk;
}

}  // namespace kv::cli
