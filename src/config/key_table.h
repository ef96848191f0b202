// KeyTable: which key sends which command, read from a small text file the
// user can edit (keys.txt in the options folder; the program's default
// table when there is none).
//
// One entry a line: a key and a command, separated by blanks; '#' starts a
// comment. A key is modifiers and a key name joined by '+' ("Ctrl+F",
// "Shift+F3", "G", ";"); the modifiers Ctrl, Alt, Shift and Meta may come in
// any order and case, and the key is kept in the canonical text
// "Ctrl+Alt+Shift+Meta+Name" with single letters upper case. A command is a
// command id or one of the names of CommandName. Keys that the listing and
// the file window keep for themselves (Escape, the navigation keys with or
// without Shift, Ctrl+Home and Ctrl+End) are refused, as are a key given
// twice and unknown commands; each refusal is a line in Errors and the rest
// of the table still loads. Constant after loading, any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

class KeyTable {
 public:
  struct Entry {
    std::string key;  // canonical
    std::uint32_t command = 0;
  };

  // Parses text; returns the table (with Errors for refused lines).
  static KeyTable Parse(std::string_view text);
  // The table the program ships.
  static const KeyTable& Default();
  static std::string_view DefaultText();

  // The canonical text of key, empty when it is not a key.
  static std::string Canonical(std::string_view key);
  // True for the keys no table may take.
  static bool IsReserved(std::string_view canonicalKey);
  // The command a name stands for ("GoTo"), or 0.
  static std::uint32_t CommandOf(std::string_view name);

  // The command of key (any spelling Canonical accepts), 0 when none.
  std::uint32_t CommandFor(std::string_view key) const;
  const std::vector<Entry>& Entries() const { return entries_; }
  const std::vector<std::string>& Errors() const { return errors_; }

 private:
  std::vector<Entry> entries_;
  std::vector<std::string> errors_;
};

// The table in the options folder (path), or the default table when the file
// does not exist or path is empty; error gets the reason a file that exists
// could not be read.
KeyTable LoadKeyTable(const std::string& path, std::string* error);
// keys.txt beside the options file; empty for an empty options path.
std::string KeyTablePath(const std::string& optionsPath);

}  // namespace kv
