#include "session/dump_layout.h"

#include <algorithm>

namespace kv {

DumpGeometry ComputeDumpGeometry(const DumpMetrics& metrics, DumpColumns columns) {
  int room = metrics.clientWidth - metrics.stripWidth - metrics.scrollWidth - metrics.addressWidth - 12;
  const int c = std::max(metrics.charWidth, 1);
  int cell = c;
  switch (columns) {
    case DumpColumns::kHexAndText:
      room -= 9;  // the gap between the two columns
      cell = 3 * c + 2;
      break;
    case DumpColumns::kHexOnly:
      cell = 2 * c + 2;
      break;
    case DumpColumns::kTextOnly:
      break;
  }
  DumpGeometry geometry;
  geometry.bytesPerRow = std::max(room / cell, 1);
  geometry.rows = std::max((metrics.clientHeight + 2) / std::max(metrics.lineHeight, 1), 0);
  return geometry;
}

std::int64_t DumpFollowTop(std::int64_t top, const DumpGeometry& geometry, std::int64_t offset) {
  if (offset >= top && offset < top + geometry.PageBytes()) return top;
  const std::int64_t lead = static_cast<std::int64_t>(geometry.rows / 3) * geometry.bytesPerRow;
  return std::max<std::int64_t>(offset - lead, 0);
}

std::u16string DumpHoverText(std::u16string_view offsetText, std::u16string_view addressText) {
  std::u16string text(u"FileOffset: ");
  text += offsetText;
  text += u"\r\nAddress: ";
  text += addressText.empty() ? std::u16string_view(u"n/a") : addressText;
  return text;
}

}  // namespace kv
