// Product identity shared by the programs, the start log and the crash report.
#pragma once

namespace kv {

inline constexpr char kProductName[] = "Korvane";
inline constexpr int kBuildNumber = KORVANE_BUILD;
inline constexpr char kVersionText[] = KORVANE_VERSION_TEXT;  // "0.0.0"

}  // namespace kv
