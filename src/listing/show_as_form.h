// DataLineForm: how a data line shows its elements, from its region record
// and the document's options, and the text of a data line in that form.
//
// The record decides the element size (bits 24-26), the byte order (bit 23)
// and, when it carries its own format (bit 21), decimal (bit 19) and signed
// (bit 20); otherwise the options DataDecimal and DataSigned decide. Bit 22
// asks for the bits form of the first element. Elements are padded to a fixed
// width when the line has more than one.
//
// Two fields of a record cannot be trusted to be sane, and are limited here
// so that no line is empty or endless: a size field above 3 counts as a qword
// and an elements-per-line field of 0 counts as 1.
#pragma once

#include <cstdint>

#include "foundation/strings.h"

namespace kv {

class Options;

inline constexpr std::uint32_t kDizaBitsForm = 1u << 22;

struct DataLineForm {
  int elementShift = 0;  // 0 byte, 1 word, 2 dword, 3 qword
  int perLine = 1;       // elements per line, 1 to 255
  bool bigEndian = false;
  bool decimal = false;
  bool isSigned = false;
  bool bits = false;

  int ElementSize() const { return 1 << elementShift; }
  int LineBytes() const { return perLine << elementShift; }

  // The form of a data record's lines; options supply decimal and signed
  // when the record has no format of its own (null options: neither).
  static DataLineForm Of(std::uint32_t attributes, const Options* options);
};

// The text of a data line of length bytes in form into out: with typePrefix
// "db  ", "dw  ", "dd  " or "dq  " first, then the elements joined by ", "
// (or the bits of the first element in the bits form). Elements that the
// length does not hold whole are not shown.
void FormatDataLine(const DataLineForm& form, const std::uint8_t* bytes, std::int32_t length, bool typePrefix,
                    StringW& out);

}  // namespace kv
