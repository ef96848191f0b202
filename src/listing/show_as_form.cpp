// The form of data lines and their text.
#include "listing/show_as_form.h"

#include <algorithm>

#include "config/options.h"
#include "foundation/number_text.h"
#include "listing/diza.h"

namespace kv {

// The element shift is capped at 3 and the per-line count is raised to at least 1. For example, a
// size field of 5 gives shift 3 (8-byte elements) and a per-line field of 0 gives 1. When the
// own-format flag is clear and options is null, decimal and isSigned keep their false defaults.
DataLineForm DataLineForm::Of(std::uint32_t attributes, const Options* options) {
  DataLineForm form;
  // The cap keeps ElementSize within 1 to 8 and keeps the "bwdq" index in FormatDataLine in range.
  form.elementShift = std::min<int>((attributes & kDizaElementMask) >> kDizaElementShift, 3);
  form.perLine = std::max<int>(attributes & kDizaPerLine, 1);
  form.bigEndian = (attributes & kDizaBigEndian) != 0;
  if ((attributes & kDizaOwnFormat) != 0) {
    form.decimal = (attributes & kDizaDecimal) != 0;
    form.isSigned = (attributes & kDizaSigned) != 0;
  } else if (options != nullptr) {
    form.decimal = options->File.DataDecimal.Value();
    form.isSigned = options->File.DataSigned.Value();
  }
  form.bits = (attributes & kDizaBitsForm) != 0;
  return form;
}

void FormatDataLine(const DataLineForm& form, const std::uint8_t* bytes, std::int32_t length, bool typePrefix,
                    StringW& out) {
  out.clear();
  const int size = form.ElementSize();
  // The division truncates: 7 bytes in dword form give 1 element and the last 3 bytes are dropped.
  // A null pointer or a length of 0 or less gives no elements, so out holds at most the prefix.
  const std::int32_t elements = length > 0 && bytes != nullptr ? length / size : 0;
  if (typePrefix) {
    out.push_back(u'd');
    out.push_back(u"bwdq"[form.elementShift]);
    out.append(u"  ");
  }
  NumberText number(form.decimal, form.isSigned, elements > 1);
  // The bits form shows the first element only, whatever perLine says, and ends the text there.
  if (form.bits) {
    if (elements > 0) out.append(number.BitsBytes(bytes, size, form.bigEndian));
    return;
  }
  for (std::int32_t i = 0; i < elements; ++i) {
    if (i != 0) out.append(u", ");
    out.append(number.FormatBytes(bytes + static_cast<std::ptrdiff_t>(i) * size, size, form.bigEndian));
  }
}

}  // namespace kv
