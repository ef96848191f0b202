/*
 * Keeps a tab's lamp as a stack of colours whose top is shown, and turns the three lamp-work
 * document messages into pushes and pops of their theme colours; each call reports whether the
 * shown colour changed.
 */
#include "session/tab_lamps.h"

#include "config/color_theme.h"
#include "document/messages.h"

namespace kv {

bool TabLamps::Push(std::uint32_t color) {
  const std::optional<std::uint32_t> before = Shown();
  stack_.push_back(color);
  return Shown() != before;
}

bool TabLamps::Pop(std::uint32_t color) {
  if (stack_.empty()) return false;
  if (stack_.back() == color) {
    stack_.pop_back();
    // The result compares the new top with the popped colour, so two equal entries on top, popped
    // once, report no change.
    return Shown() != color;
  }
  for (auto entry = stack_.rbegin() + 1; entry != stack_.rend(); ++entry) {
    if (*entry == color) {
      // std::next(entry).base() points at the same element as entry, so the topmost matching entry
      // below the top is erased and the shown colour stays.
      stack_.erase(std::next(entry).base());
      break;
    }
  }
  return false;
}

std::optional<std::uint32_t> TabLamps::Shown() const {
  if (stack_.empty()) return std::nullopt;
  return stack_.back();
}

bool TabLamps::OnMessage(const Message& message) {
  int slot;
  switch (message.id) {
    case kMsgParseRun:
      slot = kLampParseSlot;
      break;
    case kMsgReferScan:
      slot = kLampReferSlot;
      break;
    case kMsgFind:
      slot = kLampFindSlot;
      break;
    default:
      return false;
  }
  const std::uint32_t color = CurrentColorTheme().Color(slot);
  return message.wParam != 0 ? Push(color) : Pop(color);
}

}  // namespace kv
