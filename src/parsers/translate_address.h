// TranslateAddress: turns a value the user typed (the go-to command) into an
// address of a document.
//
// A value that lies in a segment is the address. Otherwise the main parser's
// TranslateAddress is asked; a changed value is taken when it lies in a
// segment. An unchanged value is taken as an offset from the file's base
// address (parse record offset 16). When nothing lies in a segment, "Address
// %s not found" is logged with the typed value (a plain line) and the result
// is kNoAddress. Runs under the document's markup lock.
#pragma once

#include <cstdint>

#include "foundation/types.h"

namespace kv {

class FileDocument;

Address TranslateAddress(FileDocument& document, std::int64_t value);

}  // namespace kv
