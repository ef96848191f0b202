/*
 * Turns the text of a key table into canonical key strings mapped to command ids, and loads that
 * text from a file or falls back to the built-in table. Parse reads the text line by line and runs
 * each line through Canonical, IsReserved, CommandOf (or a plain number) and a duplicate check
 * through CommandFor, in that order. The first step that fails records an error and drops the
 * line. CommandFor canonicalizes its argument the same way, so a lookup matches however the key
 * was spelled. Default parses the built-in text once and keeps the result.
 */
#include "config/key_table.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <fstream>
#include <sstream>
#include <utility>

#include "config/command_ids.h"
#include "config/key_table_default.h"

namespace kv {
namespace {

// Names as the table text spells them; CommandOf searches them in order and ignores case, so the
// first equal name wins.
constexpr std::array<std::pair<std::string_view, std::uint32_t>, 29> kCommandNames{{
    {"GoTo", kCmdGoTo},
    {"GoBack", kCmdGoBack},
    {"BookmarkPrev", kCmdBookmarkPrev},
    {"BookmarkToggle", kCmdBookmarkToggle},
    {"BookmarkNext", kCmdBookmarkNext},
    {"FindPrev", kCmdFindPrev},
    {"FindNext", kCmdFindNext},
    {"Find", kCmdFind},
    {"References", kCmdReferences},
    {"Name", kCmdName},
    {"Code", kCmdCode},
    {"Byte", kCmdByte},
    {"Word", kCmdWord},
    {"Dword", kCmdDword},
    {"Qword", kCmdQword},
    {"Dump", kCmdDump},
    {"Byteline", kCmdByteline},
    {"Asciiz", kCmdAsciiz},
    {"Unicode", kCmdUnicode},
    {"CommentLine", kCmdCommentLine},
    {"CommentOnline", kCmdCommentOnline},
    {"ShowDumpBytes", kCmdShowDumpBytes},
    {"ShowOnlineComments", kCmdShowOnlineComments},
    {"Collapse", kCmdCollapse},
    {"RegionBreak", kCmdRegionBreak},
    {"Open", kCmdOpen},
    {"Close", kCmdClose},
    {"Options", kCmdOptions},
    {"SidePane", kCmdSidePane},
}};

// Compares without regard to case; the unsigned char cast keeps tolower defined for bytes above
// 127.
bool SameLetters(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y)); });
}

// Also strips '\r', so lines of a file with CRLF ends come out clean; text that is all blanks
// gives an empty string.
std::string Trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r");
  return std::string(text.substr(first, last - first + 1));
}

// Other spellings of named keys, and the one a pressed key gets.
constexpr std::pair<std::string_view, std::string_view> kKeyAliases[] = {
    {"Insert", "Ins"}, {"Delete", "Del"}, {"Escape", "Esc"}, {"PageUp", "PgUp"}, {"PageDown", "PgDown"},
    {"PgDn", "PgDown"}, {"Ins", "Ins"}, {"Del", "Del"}, {"Esc", "Esc"}, {"PgUp", "PgUp"}, {"PgDown", "PgDown"},
};

}  // namespace

std::string KeyTable::Canonical(std::string_view key) {
  bool ctrl = false, alt = false, shift = false, meta = false;
  std::string name;
  std::size_t at = 0;
  // The loop runs while at <= size so that a text ending in '+' after modifiers still yields a
  // final empty part, which leaves name empty and rejects the key: "Ctrl+" gives "".
  while (at <= key.size()) {
    std::size_t plus = key.find('+', at);
    // A '+' that is the last character (or stands alone) is the key itself.
    if (plus == at && plus + 1 == key.size()) plus = std::string_view::npos;
    const std::string_view part = key.substr(at, plus == std::string_view::npos ? std::string_view::npos : plus - at);
    // Example: "Ctrl++" splits into "Ctrl" and then, at index 5, a '+' that is both at the current
    // position and the last character, which becomes the name, giving "Ctrl++".
    const bool last = plus == std::string_view::npos;
    // Every part before the last must be a modifier, so "F+G" is not a key; a repeated modifier is
    // accepted and counts once.
    if (!last) {
      if (SameLetters(part, "ctrl") || SameLetters(part, "control")) ctrl = true;
      else if (SameLetters(part, "alt")) alt = true;
      else if (SameLetters(part, "shift")) shift = true;
      else if (SameLetters(part, "meta")) meta = true;
      else return {};
      at = plus + 1;
      continue;
    }
    name = std::string(part);
    break;
  }
  // Reached for an empty text and for a trailing '+' after modifiers.
  if (name.empty()) return {};
  // Named keys: first letter upper, the rest as given ("PgUp", "F3"); the
  // long names of the editing keys are spelled as the window layer spells a
  // pressed key.
  name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
  // Each alias is tried in turn, and later entries see the result of earlier ones; the
  // self-mapping entries give short spellings in any case one form, e.g. "pgdn" becomes "Pgdn"
  // above and then "PgDown".
  for (const auto& [alias, spelled] : kKeyAliases) {
    if (SameLetters(name, alias)) name = spelled;
  }
  // Modifiers come out in a fixed order whatever order the text used: "shift+ctrl+f3" becomes
  // "Ctrl+Shift+F3".
  std::string canonical;
  if (ctrl) canonical += "Ctrl+";
  if (alt) canonical += "Alt+";
  if (shift) canonical += "Shift+";
  if (meta) canonical += "Meta+";
  return canonical + name;
}

// Expects canonical text: the modifier prefix is compared exactly ("Shift+", "Ctrl+Shift+"), while
// the key name is compared without case.
bool KeyTable::IsReserved(std::string_view key) {
  static constexpr std::array<std::string_view, 13> kNavigation{
      "Esc", "Escape", "PgUp", "PgDown", "PageUp", "PageDown", "Up", "Down", "Left", "Right", "Home", "End", "Tab"};
  std::string_view name = key;
  std::string_view modifiers;
  // The name is what follows the last '+'. A '+' at the very end is the key itself ("Ctrl++"), so
  // the whole text is then taken as the name and matches no navigation key.
  if (const auto plus = key.rfind('+'); plus != std::string_view::npos && plus + 1 < key.size()) {
    name = key.substr(plus + 1);
    modifiers = key.substr(0, plus + 1);
  }
  const bool navigation = std::any_of(kNavigation.begin(), kNavigation.end(), [&](std::string_view n) { return SameLetters(n, name); });
  if (!navigation) return false;
  // Escape is the file window's in every form; the others with no modifier
  // or Shift alone (the selection), and Home/End with Ctrl.
  if (SameLetters(name, "Esc") || SameLetters(name, "Escape") || SameLetters(name, "Tab")) return true;
  // For example "Shift+Up" and "End" are reserved and "Ctrl+Up" and "Alt+Home" are not;
  // "Ctrl+Home" is caught by the test below.
  if (modifiers.empty() || modifiers == "Shift+") return true;
  const bool homeEnd = SameLetters(name, "Home") || SameLetters(name, "End");
  return homeEnd && (modifiers == "Ctrl+" || modifiers == "Ctrl+Shift+");
}

// Returns 0 when no name matches; Parse then tries to read the text as a number.
std::uint32_t KeyTable::CommandOf(std::string_view name) {
  for (const auto& [text, id] : kCommandNames) {
    if (SameLetters(text, name)) return id;
  }
  return 0;
}

// Never fails as a whole: each refused line adds an error of the form "line N: ..." and parsing
// goes on, so the table holds the accepted lines in file order.
KeyTable KeyTable::Parse(std::string_view text) {
  KeyTable table;
  std::istringstream lines{std::string(text)};
  std::string line;
  // number counts every line, blank and comment lines included, so error texts point at the line
  // as an editor shows it.
  for (int number = 1; std::getline(lines, line); ++number) {
    std::string body = Trim(line);
    if (body.empty() || body[0] == '#') continue;
    // A '#' starts a trailing comment only after a blank; a '#' with no blank before it stays part
    // of the text.
    const auto hash = body.find(" #");
    if (hash != std::string::npos) body = Trim(body.substr(0, hash));
    // The key ends at the first blank or tab, and the rest, trimmed, is the command: "ctrl+g
    // GoTo" gives key "Ctrl+G" and command "GoTo".
    const auto blank = body.find_first_of(" \t");
    const std::string where = "line " + std::to_string(number) + ": ";
    if (blank == std::string::npos) {
      table.errors_.push_back(where + "a key without a command");
      continue;
    }
    const std::string key = Canonical(body.substr(0, blank));
    const std::string command = Trim(body.substr(blank));
    if (key.empty()) {
      table.errors_.push_back(where + "not a key: " + body.substr(0, blank));
      continue;
    }
    // key is already canonical here, which IsReserved needs for its exact modifier comparison.
    if (IsReserved(key)) {
      table.errors_.push_back(where + key + " belongs to the windows");
      continue;
    }
    std::uint32_t id = CommandOf(command);
    // An unknown name may be a decimal id. Fewer than ten digits keeps the value below
    // 1,000,000,000, within std::uint32_t, so stoul cannot go out of range and the cast loses
    // nothing; "0" still leaves id 0 and is refused below.
    if (id == 0 && !command.empty() && std::all_of(command.begin(), command.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }) &&
        command.size() < 10) {
      id = static_cast<std::uint32_t>(std::stoul(command));
    }
    if (id == 0) {
      table.errors_.push_back(where + "unknown command " + command);
      continue;
    }
    // The first line that gives a key wins; a later one is an error, not an override.
    if (table.CommandFor(key) != 0) {
      table.errors_.push_back(where + key + " given twice");
      continue;
    }
    table.entries_.push_back({key, id});
  }
  return table;
}

// Canonicalizes first so that any accepted spelling finds the entry; text that is not a key
// canonicalizes to empty and matches no entry, since Parse stores no empty key.
std::uint32_t KeyTable::CommandFor(std::string_view key) const {
  const std::string canonical = Canonical(key);
  for (const Entry& entry : entries_) {
    if (entry.key == canonical) return entry.command;
  }
  return 0;
}

std::string_view KeyTable::DefaultText() { return kDefaultKeyTable; }

// A function-local static: the built-in text is parsed on the first call only, and the language
// runs this initialization once even when threads make that first call together.
const KeyTable& KeyTable::Default() {
  static const KeyTable table = Parse(DefaultText());
  return table;
}

// Replaces the options file's name with keys.txt in the same folder: "/x/korvane.ini" gives
// "/x/keys.txt", and a path without '/' gives plain "keys.txt".
std::string KeyTablePath(const std::string& optionsPath) {
  if (optionsPath.empty()) return {};
  const auto slash = optionsPath.rfind('/');
  return (slash == std::string::npos ? std::string() : optionsPath.substr(0, slash + 1)) + "keys.txt";
}

// A file that cannot be opened, for whatever reason, gives a copy of the default table and leaves
// error untouched; only a failure while reading an opened file sets error.
KeyTable LoadKeyTable(const std::string& path, std::string* error) {
  if (path.empty()) return KeyTable::Default();
  std::ifstream file(path, std::ios::binary);
  if (!file) return KeyTable::Default();
  std::ostringstream text;
  // Reads the whole file at once; binary mode keeps the '\r' characters, which Trim removes line
  // by line.
  text << file.rdbuf();
  if (file.bad()) {
    if (error != nullptr) *error = "cannot read " + path;
    return KeyTable::Default();
  }
  return KeyTable::Parse(text.str());
}

}  // namespace kv
