// UTF-8 <-> UTF-16 conversion.
//
// Two codecs live here, on purpose different:
//
// Utf8Decode / Utf8Encode are the program's text codec for 8-bit strings of a
// file, script strings and string scans. They work unit by unit and are kept
// bit-exact because listings, string scans and scripts depend on them:
//   - a byte below 0x80 is one unit;
//   - 110xxxxx 10xxxxxx gives ((lead << 6) & 0x7FF) | (next & 0x3F);
//   - 1110xxxx 10xxxxxx 10xxxxxx gives (lead << 12) | ((second << 6) & 0xFFF)
//     | (third & 0x3F), truncated to 16 bits;
//   - anything else (a stray continuation byte, a four-byte lead, a lead whose
//     continuation bytes are missing) gives '?' and consumes one byte;
//   - over-long forms are accepted; surrogates are not paired.
//   Encoding writes every unit by itself in one, two or three bytes.
//
// Utf8ToUtf16 / Utf16ToUtf8 are lossless for valid text and serve system text
// (file paths, command-line arguments, environment): four-byte forms become
// surrogate pairs and back; a malformed byte becomes U+FFFD; an unpaired
// surrogate is written in its three-byte form, so any UTF-16 text survives a
// round trip through UTF-8.
//
// Counts are units or bytes; a null output only counts. No function reads
// past the count it is given or writes more than it returns.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kv {

// Decodes byteCount bytes; returns the number of units (written to out unless
// out is null). A negative count decodes nothing.
int Utf8Decode(const char* bytes, char16_t* out, int byteCount);
// Encodes unitCount units; returns the number of bytes (written to out unless
// out is null). At most three bytes per unit.
int Utf8Encode(const char16_t* units, char* out, int unitCount);

// One step of Utf8Decode over zero-terminated text: decodes the sequence at p
// (which must not point at the terminator) into *unit and returns the bytes
// consumed (1 to 3). Never reads past a zero byte.
int Utf8DecodeStep(const char* p, char16_t* unit);

// Lossless conversions for system text.
std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);

// Reads one code point of UTF-8 at p, looking at no more than avail bytes
// (avail >= 1) and at no byte after a zero byte, so zero-terminated text can
// pass SIZE_MAX. Returns the bytes consumed (1 to 4); a malformed sequence
// gives U+FFFD and consumes one byte.
int Utf8NextCodePoint(const char* p, std::size_t avail, char32_t* cp);

// Appends the UTF-8 form of one code point (0 .. 0x10FFFF, surrogates
// included) to out; returns the byte count (1 to 4). out needs 4 bytes.
int EncodeCodePoint(char32_t cp, char* out);

}  // namespace kv
