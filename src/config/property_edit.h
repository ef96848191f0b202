// The rules of editing a property in the options grid, apart from the
// widgets that show them: which editor a kind uses, what a chosen or typed
// text does to the value, and what the in-place editors accept.
//
// Every operation leaves the value as it was when the choice does not fit
// (an unknown item, a number out of range or no number at all, a font of
// size 0) and says whether the value changed, so that the grid can tell the
// dialog when there is something to apply. Any thread; a property itself is
// not guarded.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "config/property.h"

namespace kv {

class BPropertySection;

// The items of a PBool's drop-down list, in the order of its value.
inline constexpr char16_t kBoolItems[] = u"disable|enable";

// Width of the folder button at the right end of a PDir's value cell.
inline constexpr int kDirButtonWidth = 12;

// The listed properties of a section (the rows of its grid), in order.
std::vector<BProperty*> ListedProperties(const BPropertySection& section);

// The texts of a '|'-separated item list; an empty text is one empty item.
std::vector<StringW> SplitItems(std::u16string_view items);

// A drop-down list's outcome: a change only when the list did not end with
// Escape and the chosen text differs from the one it started with.
bool DropListChanged(std::u16string_view before, std::u16string_view chosen, bool escaped);

// The chosen item of a PBool's list ("enable" sets it); true when changed.
bool ChooseBool(PBool& property, std::u16string_view chosen);
// The chosen item's position becomes the index; false (nothing changed) for
// an item the list does not hold or the current one.
bool ChooseItem(PList& property, std::u16string_view chosen);

// A PInt is chosen from a list of all its numbers when they fit on the
// screen (maximum - minimum - 3 < screenHeight / lineHeight), else typed.
bool IntUsesList(const PInt& property, int screenHeight, int lineHeight);
// "minimum|...|maximum" for that list.
StringW IntItems(const PInt& property);

enum class IntEntry : std::uint8_t {
  kTaken,       // in range (the value may be the same as before)
  kOutOfRange,  // not a number in minimum..maximum: the value stays
};
// A typed number: optional blanks around an optional sign and decimal digits.
IntEntry EnterInt(PInt& property, std::u16string_view text, bool* changed);
// "The number out range [%d,%d]" with the property's range.
StringW IntRangeMessage(const PInt& property);

// The typed text of a PString (or PDir); true when it changed the value.
bool EnterString(PString& property, std::u16string_view text);

// The font chooser's answer: the size in tenths of a point (the chooser's
// unit), bold only for the weight 700. False, and nothing changed, when
// the size is under one point; *changed tells whether any field moved.
bool ChooseFont(PFont& property, std::u16string_view face, int pointTenths, bool italic, int weight,
                bool* changed);

// A key of an edit line with the hexadecimal option: the digits, a-f, A-F
// and Backspace (8).
bool AcceptsHexKey(char16_t key);

// Whether x (in the cell's coordinates, from its left edge) falls on the
// folder button of a PDir cell of that width.
bool OnDirButton(int cellWidth, int x);

}  // namespace kv
