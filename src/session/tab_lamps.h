// TabLamps: the lamp a file's tab shows while its document's work runs.
//
// A file window keeps a stack of lamp colours: the parse run, the reference
// scan and each find push their colour (theme slots 25, 26, 27) when they
// start and pop it when they end; the tab shows the top colour, or nothing
// when the stack is empty. Popping the top shows the colour below; popping a
// colour further down removes its topmost entry and leaves the tab as it is;
// a colour that is not on the stack changes nothing. The string scan has no
// lamp. Interface thread.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "document/message_sink.h"

namespace kv {

inline constexpr int kLampParseSlot = 25;
inline constexpr int kLampReferSlot = 26;
inline constexpr int kLampFindSlot = 27;

class TabLamps {
 public:
  // True when the tab's lamp changed.
  bool Push(std::uint32_t color);
  bool Pop(std::uint32_t color);
  // The colour the tab shows; none without a lamp.
  std::optional<std::uint32_t> Shown() const;
  std::size_t Depth() const { return stack_.size(); }

  // A document message that starts or ends lamp work pushes or pops that
  // work's theme colour; true when the tab's lamp changed.
  bool OnMessage(const Message& message);

 private:
  std::vector<std::uint32_t> stack_;
};

}  // namespace kv
