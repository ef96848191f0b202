// The button images of the button bars, painted by the program: one square
// image per command, and the grey copy a disabled button shows. Interface
// thread.
#pragma once

#include <QPixmap>
#include <cstdint>

namespace kv::ui {

inline constexpr int kButtonImageSide = 16;

// The image of the button that sends command (a plain square for an
// unknown command).
QPixmap ButtonImage(std::uint32_t command, int side = kButtonImageSide);
// The image washed out to grey, for a disabled button.
QPixmap GreyImage(const QPixmap& image);

}  // namespace kv::ui
