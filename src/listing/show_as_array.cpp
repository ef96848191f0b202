// The array dialog's computation.
#include "listing/show_as_array.h"

#include <algorithm>

#include "document/file_document.h"

namespace kv {

// A negative selection counts as 0 bytes, and a partial element at the end is dropped. Example:
// element size 4 and 10 bytes give 4 elements per line, 10 bytes and 2 elements.
ArrayDialogValues OpenArrayDialog(std::int32_t elementSize, std::int64_t selectionBytes) {
  ArrayDialogValues values;
  values.elementSize = elementSize == 2 || elementSize == 4 || elementSize == 8 ? elementSize : 1;
  values.elementsPerLine = 16 / values.elementSize;
  values.bytes = std::max<std::int64_t>(selectionBytes, 0);
  values.elements = values.bytes / values.elementSize;
  return values;
}

bool ArrayDialogOkEnabled(const ArrayDialogValues& values) { return values.elements > 0; }

std::int32_t LimitElementsPerLine(std::int64_t typed) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(typed, 1, kArrayMaxPerLine));
}

// A function-local static, created on the first call and shared by every caller for the rest of
// the process.
ArrayDialogChecks& ArrayDialogMemory() {
  static ArrayDialogChecks checks;
  return checks;
}

// Example: a typed 300 becomes 255. The per-line, decimal and signed bits are cleared, then the
// explicit bit and 255 are set, and the two checks are added back. A collapse is asked for only
// when 255 is less than the element count; "Collapsed" alone asks for none.
bool AcceptArrayDialog(const ArrayDialogValues& values, const ArrayDialogChecks& checks, std::uint32_t formatWord,
                       ArrayDialogResult* out) {
  if (!ArrayDialogOkEnabled(values) || out == nullptr) return false;
  const std::int32_t perLine = LimitElementsPerLine(values.elementsPerLine);
  std::uint32_t word = formatWord & ~(kRunFormatPerLine | kRunFormatDecimal | kRunFormatSigned);
  word |= kRunFormatExplicit | static_cast<std::uint32_t>(perLine);
  if (checks.decimal) word |= kRunFormatDecimal;
  if (checks.isSigned) word |= kRunFormatSigned;
  out->formatWord = word;
  out->elementsPerLine = perLine;
  out->collapse = perLine < values.elements;
  out->collapsed = out->collapse && checks.collapsed;
  return true;
}

}  // namespace kv
