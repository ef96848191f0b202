// DumpLayout: the dump pane's rows, apart from drawing.
//
// The pane shows the file's bytes by offset, in one of three column layouts
// that its text-layout command cycles through: hexadecimal and characters,
// hexadecimal only, characters only. The bytes per row follow from the width
// left for the columns and the width of one byte's cell in the layout; the
// page is whole rows. The first byte of the page is any offset (the pane can
// shift it by one), so following the listing keeps a byte's column only
// when the page did not move. Interface thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/types.h"

namespace kv {

class FileDocument;
class MakerPane;
class SegmentList;

enum class DumpColumns { kHexAndText = 0, kHexOnly = 1, kTextOnly = 2 };

// The layout after the text-layout command.
constexpr DumpColumns NextDumpColumns(DumpColumns columns) {
  switch (columns) {
    case DumpColumns::kHexAndText:
      return DumpColumns::kHexOnly;
    case DumpColumns::kHexOnly:
      return DumpColumns::kTextOnly;
    case DumpColumns::kTextOnly:
      break;
  }
  return DumpColumns::kHexAndText;
}

struct DumpMetrics {
  int clientWidth = 0;
  int clientHeight = 0;
  int stripWidth = 0;      // the button strip
  int scrollWidth = 0;     // the vertical scroll bar
  int addressWidth = 0;    // the address column
  int charWidth = 1;       // one character of the bytes' font
  int lineHeight = 1;
};

struct DumpGeometry {
  int bytesPerRow = 1;
  int rows = 0;
  std::int64_t PageBytes() const { return static_cast<std::int64_t>(bytesPerRow) * rows; }
};

DumpGeometry ComputeDumpGeometry(const DumpMetrics& metrics, DumpColumns columns);

// The page's first offset after following the listing to offset: kept when
// offset lies on the page, else offset a third of the rows from the top
// (never before the file's start).
std::int64_t DumpFollowTop(std::int64_t top, const DumpGeometry& geometry, std::int64_t offset);

// The first byte of the page after moving it by delta bytes (the shift keys),
// kept inside [0, max(0, fileSize - pageBytes)].
std::int64_t DumpShiftTop(std::int64_t top, std::int64_t delta, std::int64_t fileSize, std::int64_t pageBytes);

// The virtual address of the byte at a file offset (kNoAddress when no
// segment maps it) and how many bytes from it share that state: mapped by the
// same segment one after another, or unmapped. Where segments map the same
// byte, the first in address order wins, as for OffsetToAddress. A row asks
// once per run instead of once per byte. The caller holds the markup lock.
struct DumpAddressRun {
  Address address = kNoAddress;
  std::int64_t length = 0;  // at least 1
};
DumpAddressRun DumpAddressAt(const SegmentList& segments, std::int64_t offset);

// What the dump pane marks of the listing, in file offsets: the bytes of the
// cursor's line (a clicked byte alone) and the selection's bytes. Offsets are
// -1 when the listing's address has no file byte. Takes the markup lock.
struct DumpListingMarks {
  std::int64_t cursorOffset = -1;
  std::int64_t cursorLength = 0;
  std::int64_t selectionOffset = -1;
  std::int64_t selectionLength = 0;
};
DumpListingMarks DumpMarksOfListing(FileDocument& document, const MakerPane& listing);

// The hover text of a byte; an empty address text shows "n/a".
std::u16string DumpHoverText(std::u16string_view offsetText, std::u16string_view addressText);

}  // namespace kv
