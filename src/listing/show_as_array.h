// The array dialog's computation: making data elements over a selection.
//
// The dialog opens with the element size, the selection's length in bytes,
// the whole elements it holds and 16 bytes' worth of elements per line; OK is
// enabled only when there is at least one element. OK turns the maker's
// format word into an explicit format (decimal and signed from the check
// boxes, elements per line in its low byte) and asks for a collapse over the
// new region when a line holds fewer elements than the selection (closed
// when "Collapsed" is checked).
//
// The elements per line are kept within 1 to 255 here, whatever the user
// typed, because the format word keeps only the low byte and a record with 0
// elements per line would make lines of no length. The three check boxes
// keep their state for the whole run and are shared by all documents
// (interface thread only).
#pragma once

#include <cstdint>

namespace kv {

struct ArrayDialogValues {
  std::int32_t elementSize = 1;      // 1, 2, 4 or 8
  std::int32_t elementsPerLine = 1;  // the edit box
  std::int64_t bytes = 0;            // the selection's length
  std::int64_t elements = 0;         // bytes / element size
};

struct ArrayDialogChecks {
  bool decimal = false;
  bool isSigned = false;
  bool collapsed = false;
};

struct ArrayDialogResult {
  std::uint32_t formatWord = 0;
  std::int32_t elementsPerLine = 1;
  bool collapse = false;
  bool collapsed = false;
};

inline constexpr std::int32_t kArrayMaxPerLine = 255;

// The values the dialog opens with (a size other than 1, 2, 4, 8 counts as 1).
ArrayDialogValues OpenArrayDialog(std::int32_t elementSize, std::int64_t selectionBytes);
bool ArrayDialogOkEnabled(const ArrayDialogValues& values);
// A typed number of elements per line within 1 to 255.
std::int32_t LimitElementsPerLine(std::int64_t typed);
// The process-wide check boxes.
ArrayDialogChecks& ArrayDialogMemory();
// OK: the maker's new format word and collapse; false (out untouched) when
// OK is disabled.
bool AcceptArrayDialog(const ArrayDialogValues& values, const ArrayDialogChecks& checks, std::uint32_t formatWord,
                       ArrayDialogResult* out);

}  // namespace kv
