// The main window's rules over its file tabs: which tab becomes active when
// the active tab goes away, and which items of the File menu are enabled.
//
// Plain functions over values, so that the Qt tab list and the tests apply
// the same rules: after the active tab is removed the next tab to its right
// is activated when it is enabled, else the one to its left when it is
// enabled, else the first other enabled tab; "&Open..." is enabled only while
// no tab is active and "&Close" only while one is. Interface thread.
#pragma once

#include <cstdint>
#include <vector>

namespace kv {

// enabled: the tabs' enabled flags before the removal; removed: the index of
// the active tab that goes. Returns the index, counted after the removal
// (the sequence closed up), of the tab to activate, or -1 when none can be.
std::int32_t TabToActivateAfterRemoval(const std::vector<bool>& enabled, std::int32_t removed);

struct MainMenuState {
  bool open = false;   // command 301
  bool close = false;  // command 302
};

MainMenuState MainMenuStateFor(bool tabActive);

// The commands the main window runs itself (Open, Close, Options); every
// other command goes down to the active file window and its listing, and
// these come up from a file window's buttons and keys.
bool IsMainWindowCommand(std::uint32_t id);

}  // namespace kv
