/*
 * Turns the shared lamp image, tinted to a colour, into a QIcon.
 */
#include "ui/lamp_image.h"

namespace kv::ui {

QIcon LampIcon(const QColor& color) { return QIcon(LampIcons().IconFor(color)); }

}  // namespace kv::ui
