// BInifile: the ini text that the options are stored in.
//
// The text is held in one narrow buffer whose capacity is always a whole
// multiple of 4096 bytes and which is zero-terminated after the text. Section
// and key names are wide and are converted to UTF-8, as the values are; the
// text is UTF-8 on Linux.
//
// Rules of the text. Lines end with "\n". A line is examined with its leading
// and trailing blanks (space, tab, and the carriage return of a file written
// on Windows) removed and everything from the first ';' outside double quotes
// removed (a quote preceded by a backslash does not open or close a quote); a
// line that is then empty is skipped. A section header is a line that is the
// section name in brackets, compared without regard to ASCII case and of
// exactly the name's length + 2; the unnamed section is the top of the text.
// A section's body runs to the next line that begins with '['. A key line is
// "key = value": key and value are trimmed, keys compare without regard to
// case, the first match wins; a line without '=' is no key line.
//
// Editing: SetValue replaces an existing key's line, or puts a new line after
// the last non-empty line of the section's body (after the header when the
// body is empty; at the start of an empty unnamed section), first appending
// "\n[name]\n" when the section is missing. DeleteKey removes the key's line.
// The current section is remembered; its header and body positions stay valid
// because edits happen at or after the body start.
//
// State: -1 until the text is reset or loaded, then 1. While the state is -1,
// reads give nothing and writes change nothing and return false.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/strings.h"

namespace kv {

class BInifile {
 public:
  static constexpr std::size_t kGrowth = 4096;
  // A file larger than this is refused when loading: no options text is.
  static constexpr std::size_t kMaxLoadSize = 16u << 20;

  BInifile();
  virtual ~BInifile() = default;
  BInifile(const BInifile&) = default;
  BInifile(BInifile&&) noexcept = default;
  BInifile& operator=(const BInifile&) = default;
  BInifile& operator=(BInifile&&) noexcept = default;

  // The file the text is loaded from and saved to (UTF-8 path).
  const std::string& Path() const { return path_; }
  void SetPath(std::string path) { path_ = std::move(path); }
  int State() const { return state_; }

  // Reads the whole file at path into the buffer and remembers path. On
  // failure the text and state stay as they were and *error says why.
  bool Load(const std::string& path, std::string* error);
  // Takes text as the loaded content (state 1).
  void LoadText(std::string_view text);
  // Empty text, state 1, the unnamed section selected, "Version=1" set there.
  void Reset();
  // Writes the whole text to Path(), atomically. Fails at once on an empty
  // path or an empty text; on failure the file is untouched.
  bool Save(std::string* error);

  void SelectSection(std::u16string_view name);
  // The value of key in section; empty when missing or the state is not 1.
  StringA GetValue(std::u16string_view section, std::u16string_view key);
  // Whether section has a line for key (with any value, an empty one too).
  bool HasKey(std::u16string_view section, std::u16string_view key);
  // The keys of section's key lines in text order (UTF-8, trimmed; a key
  // that occurs twice is listed twice).
  std::vector<std::string> Keys(std::u16string_view section);
  // On the current section. False, and nothing changed, while the state is
  // not 1, and for a key or value that cannot be one key line (an empty key,
  // a key with '=', ';' or '[', a line break in either).
  bool SetValue(std::u16string_view key, std::string_view value);
  bool DeleteKey(std::u16string_view key);

  // Typed reads. ReadBool: "enable"/"true" 1, "disable"/"false" 0, anything
  // else the given default. ReadInt: the leading decimal number when the value
  // begins with a digit and fits, else current. ReadColor: "(r,g,b)" with each
  // part 0..255 gives 0x00BBGGRR, else current.
  std::uint8_t ReadBool(std::u16string_view section, std::u16string_view key, std::uint8_t fallback);
  std::int32_t ReadInt(std::u16string_view section, std::u16string_view key, std::int32_t current);
  std::uint32_t ReadColor(std::u16string_view section, std::u16string_view key, std::uint32_t current);
  StringA ReadString(std::u16string_view section, std::u16string_view key);
  // "x,y,width,height,maximized": exactly five numbers, else false and the
  // arguments unchanged.
  bool ReadWindowPos(std::u16string_view section, std::u16string_view key, std::int32_t& x,
                     std::int32_t& y, std::int32_t& width, std::int32_t& height,
                     std::uint8_t& maximized);

  bool WriteBool(std::u16string_view section, std::u16string_view key, std::uint8_t value);
  bool WriteInt(std::u16string_view section, std::u16string_view key, std::int32_t value);
  bool WriteColor(std::u16string_view section, std::u16string_view key, std::uint32_t color);
  // An empty text deletes the key.
  bool WriteString(std::u16string_view section, std::u16string_view key, std::string_view text);
  bool WriteWindowPos(std::u16string_view section, std::u16string_view key, std::int32_t x,
                      std::int32_t y, std::int32_t width, std::int32_t height,
                      std::uint8_t maximized);

  std::string_view Text() const { return {buffer_.data(), length_}; }
  std::size_t Capacity() const { return buffer_.size(); }

 private:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  struct KeyLine {
    std::size_t begin = kNone;  // first character of the raw line
    std::size_t end = kNone;    // after its "\n", or the text's end
    std::string_view value;
  };

  KeyLine FindKey(std::string_view key) const;
  // Replaces count characters at position by text, growing the buffer.
  void Splice(std::size_t position, std::size_t count, std::string_view text);
  void Reserve(std::size_t length);
  void ClearSelection();

  std::string path_;
  std::string section_;  // UTF-8 name of the current section
  bool selected_ = false;
  std::vector<char> buffer_;
  std::size_t length_ = 0;
  std::size_t header_ = kNone;
  std::size_t body_ = kNone;
  int state_ = -1;
};

// 1 for "enable"/"true", 0 for "disable"/"false" (ASCII case ignored), -1
// for anything else.
int ParseIniBool(std::string_view text);
// "(r,g,b)" with each part 0..255 as 0x00BBGGRR; false, color unchanged, else.
bool ParseIniColor(std::string_view text, std::uint32_t& color);
// The leading decimal number of text when text begins with a digit; false
// when it does not or the number exceeds the int32 range.
bool ParseIniInt(std::string_view text, std::int32_t& value);
// Exactly count comma-separated decimal numbers (each may be signed and
// preceded by blanks), optionally enclosed in open/close when they are not 0.
bool ParseIniNumbers(std::string_view text, char open, char close, std::int32_t* values, int count);

}  // namespace kv
