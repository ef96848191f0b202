// The column zones the list panes share: hexadecimal numbers 17 characters
// wide that widen to the widest value shown, and plain texts. Each zone gets
// the list's font when the column is added. Interface thread.
#pragma once

#include <memory>

#include "ui/listing/zone_text.h"

namespace kv::ui {

inline constexpr int kHexColumnChars = 17;

inline std::shared_ptr<ZoneNumberHexAdapt> HexColumn(std::uint32_t id, std::uint32_t flags = 0) {
  return std::make_shared<ZoneNumberHexAdapt>(id, kHexColumnChars, flags, nullptr);
}

inline std::shared_ptr<BZoneString> TextColumn(std::uint32_t id, int chars, std::uint32_t flags = 0) {
  return std::make_shared<BZoneString>(id, chars, flags, nullptr);
}

}  // namespace kv::ui
