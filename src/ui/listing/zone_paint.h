// What every zone needs while it paints one row: the painter and the row's
// background, and the colour helpers that turn the core's
// 0x00BBGGRR values into QColor. Interface thread.
#pragma once

#include <QColor>
#include <QPainter>
#include <cstdint>

#include "config/color_theme.h"
#include "ui/theme_paint.h"

namespace kv::ui {

inline QColor ColorOf(std::uint32_t bgr) {
  return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF), static_cast<int>((bgr >> 16) & 0xFF));
}

// Theme slots the listing widgets paint with.
inline constexpr int kSlotPaneBk = 1;
inline constexpr int kSlotButtonHotFrame = 6;
inline constexpr int kSlotButtonGlyph = 7;
inline constexpr int kSlotButtonPushedFace = 8;
inline constexpr int kSlotButtonFrame = 9;
inline constexpr int kSlotCollapseGutter = 17;
inline constexpr int kSlotSeparator = 20;
inline constexpr int kSlotScrollTrack = 31;
inline constexpr int kSlotSegmentMark = 34;
inline constexpr int kSlotScrollArrow = 35;
inline constexpr int kSlotScrollButtonFace = 36;
inline constexpr int kSlotScrollDots = 37;
inline constexpr int kSlotScrollThumb = 38;
inline constexpr int kSlotScrollThumbFrame = 39;
inline constexpr int kSlotScrollCorner = 40;
inline constexpr int kSlotRegionTick = 81;
inline constexpr int kSlotNoFileBytes = 103;

struct ZonePaint {
  QPainter& painter;
  QColor background;  // the row's background
};

}  // namespace kv::ui
