// Instruction lines and the colouring of instruction texts.
#include "listing/diza_bodyline_code.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "decode/decode_data.h"
#include "decode/text_registers.h"
#include "document/file_document.h"

namespace kv {

DizaBodylineCode::DizaBodylineCode(FileDocument* document, Address regionStart, std::uint32_t attributes,
                                   Address regionEnd)
    : BDizaBodyLine(document, regionStart, attributes, regionEnd) {}

DizaBodylineCode::~DizaBodylineCode() = default;

// The engine is made once. engineTried_ stops a failed attempt from being repeated on every call.
// The clone made for host_ reads through this line's window, and a plain Clone is the fallback
// when that returns null.
BDecodeEngine* DizaBodylineCode::Engine() {
  if (!engineTried_) {
    engineTried_ = true;
    if (document_ != nullptr && document_->Decoder() != nullptr) {
      engine_ = document_->Decoder()->CloneFor(&host_);
      if (engine_ == nullptr) engine_ = document_->Decoder()->Clone();
    }
  }
  return engine_.get();
}

// A read is served from the window only when the whole range lies inside its valid bytes. Anything
// else goes to the document, and without a document it returns 0.
int DizaBodylineCode::WindowHost::ReadBytes(Address address, void* out, int count) const {
  const DizaBodylineCode& line = line_;
  if (count > 0 && line.windowStart_ != kNoAddress && address >= line.windowStart_ &&
      address + count <= line.windowStart_ + line.windowValid_) {
    std::memcpy(out, line.window_.get() + (address - line.windowStart_), static_cast<std::size_t>(count));
    return count;
  }
  return line.document_ != nullptr ? line.document_->ReadBytes(address, out, count) : 0;
}

bool DizaBodylineCode::WindowHost::IsInSegment(Address address) const {
  return line_.document_ != nullptr && line_.document_->IsInSegment(address);
}

bool DizaBodylineCode::WindowHost::MayHaveNames() const {
  return line_.document_ != nullptr && line_.document_->Names().Count() > 0;
}

// Without a document, out still gets an empty string when it has room.
int DizaBodylineCode::WindowHost::NameAt(Address address, char16_t* out, int capacity) const {
  if (line_.document_ != nullptr) return line_.document_->NameAt(address, out, capacity);
  if (out != nullptr && capacity > 0) out[0] = 0;
  return 0;
}

Address DizaBodylineCode::LineStartOf(Address address) {
  // An address at or before the region's start snaps to that start. Without an engine, each
  // address is its own line start.
  if (address <= regionStart_) return regionStart_;
  BDecodeEngine* engine = Engine();
  if (engine == nullptr) return address;
  decodedAt_ = kNoAddress;  // an engine may use its record to synchronise
  return engine->SyncToInstruction(regionStart_, address);
}

const std::uint8_t* DizaBodylineCode::ReadWindow(Address address, std::int32_t count, std::int32_t* valid) {
  // A request running past the valid end is served shortened only when the document itself cut the
  // window short (windowCut_). Otherwise the window is refilled. Example: a cut window at 0x1000
  // with 100 valid bytes serves 16 bytes at 0x1062 with valid = 2.
  const auto served = [&]() -> const std::uint8_t* {
    if (windowStart_ == kNoAddress || address < windowStart_) return nullptr;
    const Address end = windowStart_ + windowValid_;
    if (address >= end || (address + count > end && !windowCut_)) return nullptr;
    *valid = static_cast<std::int32_t>(std::min<Address>(count, end - address));
    return window_.get() + (address - windowStart_);
  };
  if (const std::uint8_t* bytes = served()) return bytes;
  if (document_ == nullptr || address < 0) return nullptr;
  // The buffer is allocated once and reused by every refill.
  if (!window_) window_ = std::make_unique<std::uint8_t[]>(kWindowBytes);
  const int got = document_->ReadBytes(address, window_.get(), kWindowBytes);
  windowStart_ = address;
  windowValid_ = std::clamp(got, 0, kWindowBytes);
  windowCut_ = windowValid_ < kWindowBytes;
  // This can still return null after a refill when the document gave no bytes at address.
  return served();
}

// decodedAt_ makes repeated calls at one address decode only once. Without an engine, every line
// is one byte long.
std::int32_t DizaBodylineCode::DecodeLine() {
  BDecodeEngine* engine = Engine();
  if (engine == nullptr) return 1;
  if (decodedAt_ != address_) {
    std::int32_t valid = 0;
    const std::uint8_t* bytes = WindowAt(address_, kMaxInstructionLength, &valid);
    if (bytes != nullptr && valid == kMaxInstructionLength) {
      std::memcpy(instruction_, bytes, kMaxInstructionLength);
      // The tail of instruction_ is zeroed, so the engine never sees bytes left over from an
      // earlier instruction.
      std::memset(instruction_ + kMaxInstructionLength, 0, sizeof(instruction_) - kMaxInstructionLength);
      decodedLength_ = engine->Decode(address_, instruction_);
    } else if (bytes != nullptr && valid > 0) {
      std::memcpy(instruction_, bytes, static_cast<std::size_t>(valid));
      std::memset(instruction_ + valid, 0, sizeof(instruction_) - static_cast<std::size_t>(valid));
      decodedLength_ = engine->Decode(address_, instruction_);
    } else {
      // With no window bytes at all, the engine reads the address on its own.
      decodedLength_ = engine->DecodeAt(address_);
    }
    decodedAt_ = address_;
  }
  return decodedLength_;
}

// The uncut length is the decoded instruction's length, which the base cuts at the next record.
std::int64_t DizaBodylineCode::UncutLength() { return DecodeLine(); }

void DizaBodylineCode::MakeText() {
  text_.clear();
  const std::int32_t length = LineLength();
  if (length <= 0) return;
  // The line's bytes from the window, as Bytes would read them.
  std::int32_t valid = 0;
  // The copy is kept only when the window holds the whole line, and it is followed by kByteSlack
  // zero bytes. bytes_ is reallocated only when a longer line needs more room.
  if (!bytesRead_) {
    if (const std::uint8_t* window = WindowAt(address_, length, &valid); window != nullptr && valid == length) {
      const std::size_t size = static_cast<std::size_t>(length) + kByteSlack;
      if (size > bytesCapacity_) {
        bytes_ = std::make_unique<std::uint8_t[]>(size);
        bytesCapacity_ = size;
      }
      std::memcpy(bytes_.get(), window, static_cast<std::size_t>(length));
      std::memset(bytes_.get() + length, 0, kByteSlack);
      bytesRead_ = true;
    }
  }
  BDecodeEngine* engine = Engine();
  const std::int32_t instruction = DecodeLine();
  // When the segment end is unknown, left is 0, which forces the byte fallback. Example: a line at
  // 0x1000 with a segment end of 0x1003 and a 5-byte instruction gives left = 3, so the text
  // becomes "db  " and three hex bytes.
  const std::int64_t left = segmentEnd_ != kNoAddress ? segmentEnd_ - address_ : 0;
  if (engine != nullptr && left >= instruction) {
    text_.assign(engine->GetTextView());
    return;
  }
  // The instruction does not fit in its segment: the bytes that are there.
  const std::uint8_t* bytes = Bytes();
  // Only bytes within the segment, the decoded length and the line are shown.
  const std::int64_t shown = std::min<std::int64_t>({left, instruction, length});
  static constexpr char16_t kHex[] = u"0123456789ABCDEF";
  for (std::int64_t i = 0; i < shown; ++i) {
    text_.append(i == 0 ? u"db  " : u",");
    text_.push_back(kHex[bytes[i] >> 4]);
    text_.push_back(kHex[bytes[i] & 0xF]);
  }
}

void DizaBodylineCode::TextColors(std::uint8_t* out) const {
  if (out != nullptr) ColorCodeText(text_, out);
}

// --- colouring ----------------------------------------------------------------

namespace {

// The register names of the instruction text, sorted, made once.
const std::vector<std::string_view>& RegisterNames() {
  // The list is built on first use from every class, size, REX choice and number from 0 to 31,
  // leaving out empty names and "?". It is sorted and deduplicated so that IsRegisterName can
  // binary-search it.
  static const std::vector<std::string_view> names = [] {
    std::vector<std::string_view> all;
    const int classes[] = {kRegisterSegment, kRegisterGeneral, kRegisterX87,   kRegisterMmx,  kRegisterSse,
                           kRegisterAvx,     kRegisterZmm,     kRegisterMask,  kRegisterControl, kRegisterDebug};
    for (const int registerClass : classes) {
      for (const int size : {1, 2, 4, 8}) {
        for (const bool rex : {false, true}) {
          for (int number = 0; number < 32; ++number) {
            const std::string_view name = RegisterName(registerClass, number, size, rex);
            if (!name.empty() && name != "?") all.push_back(name);
          }
        }
      }
    }
    std::sort(all.begin(), all.end());
    all.erase(std::unique(all.begin(), all.end()), all.end());
    return all;
  }();
  return names;
}

bool IsAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool IsHexDigit(char16_t c) { return IsDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); }
// Letters of names include every unit above ASCII, so names in any script
// are coloured as names.
bool IsNameLetter(char16_t c) { return IsAsciiLetter(c) || c >= 0x80; }
bool IsNameStart(char16_t c) {
  return IsNameLetter(c) || std::u16string_view(u"&?_$@\\`'\x7F~").find(c) != std::u16string_view::npos;
}
bool IsRegisterEnd(char16_t c) { return std::u16string_view(u" ,-+]*{").find(c) != std::u16string_view::npos; }

// Only ASCII letters are lowered, so each prefix must be written in lower case.
char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

bool StartsWithNoCase(std::u16string_view text, std::u16string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (Lower(text[i]) != prefix[i]) return false;
  }
  return true;
}

// The length of the register name at text[i] that ends at a register end or
// the end of text; 0 when there is none.
std::size_t RegisterAt(std::u16string_view text, std::size_t i) {
  std::size_t end = i;
  while (end < text.size() && !IsRegisterEnd(text[end])) ++end;
  // For "eax+4]" the scan stops at '+', and "eax" gives length 3.
  return IsRegisterName(text.substr(i, end - i)) ? end - i : 0;
}

// to must not be below from.
void Mark(std::uint8_t* out, std::size_t from, std::size_t to, std::uint8_t color) {
  std::memset(out + from, color, to - from);
}

// A memory operand from i: up to a ']' followed by ',' or the end of text.
// A scale written after the brackets ("[ebx][ecx]*8,edx") ends the operand
// at the first ',' outside brackets once a ']' was seen, so the operand after
// it keeps its own colours. Returns the index after the operand.
std::size_t MemoryOperand(std::u16string_view text, std::size_t i, std::uint8_t* out) {
  const std::size_t n = text.size();
  std::size_t end = i;
  int depth = 0;
  bool closed = false;
  // For "[ebx][ecx]*8,edx", neither ']' is followed by ',' or the end, so the loop reaches the ','
  // at depth 0 after a ']' and stops before it, which leaves "edx" to the caller.
  for (; end < n; ++end) {
    const char16_t c = text[end];
    if (c == u'[') ++depth;
    if (c == u']') {
      depth = depth > 0 ? depth - 1 : 0;
      closed = true;
      // A ']' at the end of the text or before ',' ends the operand with itself included.
      if (end + 1 == n || text[end + 1] == u',') {
        ++end;
        break;
      }
    }
    if (c == u',' && closed && depth == 0) break;
  }
  Mark(out, i, end, kBodyColorMemory);
  // Inside the operand, a bracket that opens with a name character and not a register gets name
  // colour up to its ']': the whole of "label+4" in "[label+4]", but nothing in "[eax+label]".
  for (std::size_t at = i; at + 1 < end; ++at) {
    if (text[at] != u'[' || !IsNameStart(text[at + 1])) continue;
    std::size_t close = at + 1;
    while (close < end && text[close] != u']') ++close;
    if (RegisterAt(text, at + 1) == 0) Mark(out, at + 1, close, kBodyColorName);
    // at becomes close after the loop's increment, so the scan resumes at the ']'.
    at = close - 1;
  }
  return end;
}

}  // namespace

bool IsRegisterName(std::u16string_view word) {
  // A word over 8 units or with a unit above ASCII is never a register name, which also keeps
  // narrow within its 8 bytes.
  if (word.empty() || word.size() > 8) return false;
  char narrow[8];
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (word[i] >= 0x80) return false;
    narrow[i] = static_cast<char>(word[i]);
  }
  const std::vector<std::string_view>& names = RegisterNames();
  return std::binary_search(names.begin(), names.end(), std::string_view(narrow, word.size()));
}

void ColorCodeText(std::u16string_view text, std::uint8_t* out) {
  const std::size_t n = text.size();
  // Everything starts as plain text, and the first word is coloured as the mnemonic.
  Mark(out, 0, n, kBodyColorText);
  std::size_t i = 0;
  while (i < n && text[i] != u' ') out[i++] = kBodyColorMnemonic;
  // A prefix word such as rep, repne or lock also gives the word after it mnemonic colour.
  if (StartsWithNoCase(text, u"rep") || StartsWithNoCase(text, u"lock")) {
    std::size_t second = i;
    while (second < n && text[second] == u' ') ++second;
    if (second < n) {
      i = second;
      while (i < n && text[i] != u' ') out[i++] = kBodyColorMnemonic;
    }
  }
  while (i < n) {
    const char16_t c = text[i];
    if (c == u' ' || c == u',') {
      ++i;
      continue;
    }
    // A decoration of a vector operand ("{k1}", "{z}", "{rn-sae}"): plain
    // text, with the opmask register inside it coloured as a register.
    if (c == u'{') {
      // A '{' with no '}' after it runs to the last character. In "{k1}", only "k1" is coloured as
      // a register.
      const std::size_t close = std::min(text.find(u'}', i), n - 1);
      if (close > i + 1 && IsRegisterName(text.substr(i + 1, close - i - 1))) Mark(out, i + 1, close, kBodyColorRegister);
      i = close + 1;
      continue;
    }
    // A number begins with a digit, a '.', or a '-' before a digit. It continues over hex digits
    // and ':', so "0010:1234" is coloured as one number.
    if (IsDigit(c) || c == u'.' || (c == u'-' && i + 1 < n && IsDigit(text[i + 1]))) {
      out[i++] = kBodyColorNumber;
      while (i < n && (IsHexDigit(text[i]) || text[i] == u':')) out[i++] = kBodyColorNumber;
      continue;
    }
    // A word starting with a letter is tried as a register first.
    if (IsAsciiLetter(c)) {
      if (const std::size_t length = RegisterAt(text, i)) {
        Mark(out, i, i + length, kBodyColorRegister);
        i += length;
        continue;
      }
    }
    // A character followed by ',' or by "s:" is never a name start, so "ds:[ebx]" goes on to the
    // memory operand. A name runs to the next ';' or to the end of the text.
    const bool commaAfter = i + 1 < n && text[i + 1] == u',';
    const bool segmentAfter = i + 2 < n && text[i + 1] == u's' && text[i + 2] == u':';
    if (!commaAfter && !segmentAfter && IsNameStart(c)) {
      const std::size_t end = std::min(text.find(u';', i), n);
      Mark(out, i, end, kBodyColorName);
      i = end;
      continue;
    }
    // Anything left is coloured as a memory operand, and i moves past it.
    i = MemoryOperand(text, i, out);
  }
}

}  // namespace kv
