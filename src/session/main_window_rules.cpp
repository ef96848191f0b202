/*
 * Decides, over plain values, which tab index to activate after the active tab is removed, the
 * File menu's enabled items for whether a tab is active, and which command ids the main window
 * handles itself.
 */
#include "session/main_window_rules.h"

#include "config/command_ids.h"

namespace kv {

std::int32_t TabToActivateAfterRemoval(const std::vector<bool>& enabled, std::int32_t removed) {
  const auto count = static_cast<std::int32_t>(enabled.size());
  if (removed < 0 || removed >= count) return -1;
  const auto isEnabled = [&](std::int32_t i) { return enabled[static_cast<std::size_t>(i)]; };
  // Indexes right of the removed tab move down by one when the sequence closes up.
  if (removed + 1 < count && isEnabled(removed + 1)) return removed;
  if (removed > 0 && isEnabled(removed - 1)) return removed - 1;
  for (std::int32_t i = 0; i < count; ++i) {
    // Indexes past the removed tab shift down by one: with flags {false,true,false,true} and
    // removed 1, tab 3 is returned as 2.
    if (i != removed && isEnabled(i)) return i < removed ? i : i - 1;
  }
  return -1;
}

MainMenuState MainMenuStateFor(bool tabActive) { return MainMenuState{!tabActive, tabActive}; }

bool IsMainWindowCommand(std::uint32_t id) { return id == kCmdOpen || id == kCmdClose || id == kCmdOptions; }

}  // namespace kv
