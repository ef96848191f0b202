// The value cell of a property in the options grid: how each kind paints
// its value (DrawValue) and edits it in place (Edit).
//
// The base cell is the grid's value background with the property's text,
// 4 pixels in from either side; a colour fills its cell, a font shows its
// text in that font, a folder has a button at the right end (raised, sunken
// while pressed). Editing uses the drop-down list for PBool, PList and a
// PInt whose numbers fit the screen, the edit line for other numbers and for
// texts, and the system choosers for colours, fonts and folders. What a
// choice does to the value is decided in config/property_edit.h. Interface
// thread.
#pragma once

#include <QPoint>
#include <QRect>

class QPainter;
class QWidget;

namespace kv {
class BProperty;
}

namespace kv::ui {

// The grid's value background (also behind the text of the base cell).
inline constexpr int kGridValueSlot = 1;
inline constexpr int kGridTextSlot = 4;

// Paints the value of property into cell. buttonDown: a folder's button is
// being pressed.
void DrawValue(const BProperty& property, QPainter& painter, const QRect& cell, bool buttonDown = false);

// Edits property in place over cell (in grid's coordinates); click is where
// the click fell, in the same coordinates, and lineHeight the grid's row
// height. True when the value changed.
bool Edit(BProperty& property, QWidget* grid, const QRect& cell, const QPoint& click, int lineHeight);

// Whether a press at click falls on a folder button of property's cell.
bool OnButton(const BProperty& property, const QRect& cell, const QPoint& click);

}  // namespace kv::ui
