// The text of a found string as the strings pane shows and filters it: the
// characters read from the document in the string's type (8-bit ANSI or OEM,
// UTF-8, UTF-16 little-endian), without the terminating zero, at most
// maxUnits units. Reads through the document's segments; takes no lock the
// caller must not hold.
#pragma once

#include <cstdint>
#include <string>

namespace kv {

class FileDocument;
struct STRINGZ_DATA;

std::u16string FoundStringText(const FileDocument& document, const STRINGZ_DATA& string, std::int32_t maxUnits = 512);

}  // namespace kv
