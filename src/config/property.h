// BProperty and its kinds: one typed, named setting.
//
// A property is a member of a section (BPropertySection) and registers itself
// with that section when it is constructed, so a section's list is its
// properties in construction order. Properties are never copied; Assign copies
// flags, name and value fields from a property of the same kind.
//
// The core side of a property is its value, its text (Text) and its ini form
// (Read, Write; formats in ini_file.h and below). Editing a property in the
// options grid and painting its value cell belong to the user interface and
// are added there.
//
// Reading never takes a value that does not fit the property: a number out of
// range, an unknown list item, a font of size 0 leave the value as it was and
// Read returns false. A PBool that finds no recognised text returns to the
// default it was constructed with.
#pragma once

#include <cstdint>
#include <string_view>

#include "foundation/strings.h"

namespace kv {

class BInifile;
class BPropertySection;

class BProperty {
 public:
  // Shown in the options dialog and stored in the ini text.
  static constexpr std::int32_t kListed = 4;
  // Stored in the ini text but not shown: a setting the program keeps for the
  // user (the main window's place, the pane sizes) rather than one to edit.
  static constexpr std::int32_t kStored = 8;

  virtual ~BProperty() = default;
  BProperty(const BProperty&) = delete;
  BProperty& operator=(const BProperty&) = delete;

  virtual bool Read(BInifile& ini, std::u16string_view section) = 0;
  virtual bool Write(BInifile& ini, std::u16string_view section) = 0;
  virtual StringW Text() const { return {}; }
  // Copies flags, name and value from a property of the same kind; false (and
  // nothing copied) for another kind.
  virtual bool Assign(const BProperty& other) = 0;

  std::int32_t Flags() const { return flags_; }
  bool Listed() const { return (flags_ & kListed) != 0; }
  // Listed or kept: the property has a line in the ini text.
  bool Stored() const { return (flags_ & (kListed | kStored)) != 0; }
  const StringW& Name() const { return name_; }

 protected:
  // A listed or stored property needs a name: it is its key in the ini text.
  BProperty(BPropertySection& section, std::int32_t flags, std::u16string_view name);
  void AssignBase(const BProperty& other);

 private:
  std::int32_t flags_;
  StringW name_;
};

class PBool : public BProperty {
 public:
  PBool(BPropertySection& section, std::int32_t flags, std::u16string_view name, bool fallback);
  bool Read(BInifile& ini, std::u16string_view section) override;
  bool Write(BInifile& ini, std::u16string_view section) override;
  StringW Text() const override;
  bool Assign(const BProperty& other) override;

  bool Value() const { return value_ != 0; }
  void Set(bool value) { value_ = value ? 1 : 0; }
  bool Default() const { return default_ != 0; }

 private:
  std::uint8_t default_;
  std::uint8_t value_;
};

class PInt : public BProperty {
 public:
  PInt(BPropertySection& section, std::int32_t flags, std::u16string_view name, std::int32_t value,
       std::int32_t minimum, std::int32_t maximum);
  bool Read(BInifile& ini, std::u16string_view section) override;
  bool Write(BInifile& ini, std::u16string_view section) override;
  StringW Text() const override;
  bool Assign(const BProperty& other) override;

  std::int32_t Value() const { return value_; }
  // False, and the value unchanged, outside minimum..maximum.
  bool Set(std::int32_t value);
  std::int32_t Minimum() const { return minimum_; }
  std::int32_t Maximum() const { return maximum_; }

 private:
  std::int32_t value_;
  std::int32_t minimum_;
  std::int32_t maximum_;
};

class PList : public BProperty {
 public:
  // items: the item texts separated by '|'.
  PList(BPropertySection& section, std::int32_t flags, std::u16string_view name,
        std::u16string_view items, std::int32_t index);
  bool Read(BInifile& ini, std::u16string_view section) override;
  bool Write(BInifile& ini, std::u16string_view section) override;
  // The item at the index; empty when the index is out of range.
  StringW Text() const override;
  bool Assign(const BProperty& other) override;

  std::int32_t Index() const { return index_; }
  void SetIndex(std::int32_t index) { index_ = index; }
  const StringW& Items() const { return items_; }
  std::int32_t ItemCount() const;
  std::u16string_view Item(std::int32_t index) const;
  // The position of the item equal to text (case-sensitive), or -1.
  std::int32_t Find(std::u16string_view text) const;

 private:
  StringW items_;
  std::int32_t index_;
};

class PColor : public BProperty {
 public:
  static constexpr std::uint32_t Rgb(std::uint32_t red, std::uint32_t green, std::uint32_t blue) {
    return red | green << 8 | blue << 16;
  }

  PColor(BPropertySection& section, std::int32_t flags, std::u16string_view name,
         std::uint32_t color);
  bool Read(BInifile& ini, std::u16string_view section) override;
  bool Write(BInifile& ini, std::u16string_view section) override;
  bool Assign(const BProperty& other) override;

  // 0x00BBGGRR.
  std::uint32_t Color() const { return color_; }
  void Set(std::uint32_t color) { color_ = color & 0xFFFFFF; }

 private:
  std::uint32_t color_;
};

class PFont : public BProperty {
 public:
  static constexpr int kMaxFace = 31;

  PFont(BPropertySection& section, std::int32_t flags, std::u16string_view name,
        std::u16string_view face, std::int32_t size, bool italic, bool bold);
  // "face,size,style" with style bit 0 italic and bit 1 bold (optional).
  bool Read(BInifile& ini, std::u16string_view section) override;
  bool Write(BInifile& ini, std::u16string_view section) override;
  // "face,size" followed by ",style" when italic or bold.
  StringW Text() const override;
  bool Assign(const BProperty& other) override;

  const StringW& Face() const { return face_; }
  std::int32_t Size() const { return size_; }
  bool Italic() const { return italic_ != 0; }
  bool Bold() const { return bold_ != 0; }
  // The face is cut to kMaxFace units; false and nothing changed for a size
  // below 1.
  bool Set(std::u16string_view face, std::int32_t size, bool italic, bool bold);

 private:
  StringW face_;
  std::int32_t size_;
  std::uint8_t italic_;
  std::uint8_t bold_;
};

class PString : public BProperty {
 public:
  PString(BPropertySection& section, std::int32_t flags, std::u16string_view name,
          std::u16string_view value);
  // A non-empty stored text replaces the value; an empty or missing one not.
  bool Read(BInifile& ini, std::u16string_view section) override;
  // An empty value deletes the key.
  bool Write(BInifile& ini, std::u16string_view section) override;
  StringW Text() const override { return value_; }
  bool Assign(const BProperty& other) override;

  const StringW& Value() const { return value_; }
  virtual void Set(std::u16string_view value) { value_ = StringW(std::u16string(value)); }

 private:
  StringW value_;
};

// A directory. A value that begins with "$\" (or "$/") stands for the
// program's directory followed by the rest; the expanded path always ends
// with '/'. Text is the value as entered.
class PDir : public PString {
 public:
  PDir(BPropertySection& section, std::int32_t flags, std::u16string_view name,
       std::u16string_view value);
  bool Assign(const BProperty& other) override;
  void Set(std::u16string_view value) override;

  const StringW& Expanded() const { return expanded_; }
  // The expansion of value with programDirectory as the program's directory.
  static StringW Expand(std::u16string_view value, std::u16string_view programDirectory);

 private:
  void Update();

  StringW expanded_;
};

// Where the main window is; the user interface implements it so that saving
// the options stores the window's current place.
class BMainWindowPlacement {
 public:
  virtual ~BMainWindowPlacement() = default;
  virtual bool IsMaximized() const = 0;
  // The window's rectangle in screen coordinates (when not maximized).
  virtual void Rectangle(std::int32_t& x, std::int32_t& y, std::int32_t& width,
                         std::int32_t& height) const = 0;
};

class PWindowPos : public BProperty {
 public:
  PWindowPos(BPropertySection& section, std::int32_t flags, std::u16string_view name,
             std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
             bool maximized);
  bool Read(BInifile& ini, std::u16string_view section) override;
  // Samples the main window first (when one is attached): maximized only sets
  // the flag and keeps the stored rectangle; otherwise the rectangle is taken
  // and the flag cleared. Then "x,y,width,height,maximized".
  bool Write(BInifile& ini, std::u16string_view section) override;
  bool Assign(const BProperty& other) override;

  // The window sampled by Write (not owned; null: write the stored values).
  // Not copied by Assign: it belongs to the application's options only.
  void SetWindow(const BMainWindowPlacement* window) { window_ = window; }
  void Set(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
           bool maximized);

  std::int32_t X() const { return x_; }
  std::int32_t Y() const { return y_; }
  std::int32_t Width() const { return width_; }
  std::int32_t Height() const { return height_; }
  bool Maximized() const { return maximized_ != 0; }

 private:
  std::int32_t x_, y_, width_, height_;
  std::uint8_t maximized_;
  const BMainWindowPlacement* window_ = nullptr;
};

}  // namespace kv
