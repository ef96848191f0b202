#include "ui/listing/b_scroll_pager.h"

#include <algorithm>

namespace kv::ui {

void ScrollPagerPage::Set(std::int64_t position) {
  const std::int64_t last = std::max(state_.rangeStart, state_.rangeEnd - std::int64_t{state_.page} * state_.lineStep);
  state_.position = std::clamp(position, state_.rangeStart, last);
}

void DumpScrollPager::ThumbTo(std::int64_t thumb) {
  const std::int64_t step = std::max<std::int32_t>(1, state_.lineStep);
  Set(state_.rangeStart + (thumb + step - 1) / step * step);
}

}  // namespace kv::ui
