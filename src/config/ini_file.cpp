/*
 * Keeps the options text in one growable, zero-terminated buffer and reads and edits it line by
 * line, with no parsed model kept beside it. Each lookup first selects a section, which records
 * where its header and body start, and then walks raw lines from the body start with LineCursor,
 * reducing each line to its meaningful part with Examine. Every edit goes through Splice, which
 * shifts the tail of the buffer in place, so any string_view taken from Text() or a KeyLine is
 * stale after an edit. The typed Read and Write functions wrap GetValue and SetValue with the
 * parsers and formatters defined first.
 */
#include "config/ini_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "foundation/utf8.h"
#include "platform/atomic_file.h"
#include "platform/error_text.h"

namespace kv {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// The part of a raw line that counts: trimmed, without its comment.
std::string_view Examine(std::string_view raw) {
  std::string_view line = Trim(raw);
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    // A backslash before a quote consumes both characters, so that quote neither opens nor closes
    // a quoted run; in a="x\"; y" the ';' stays inside the quotes and the whole line is kept.
    if (c == '\\' && i + 1 < line.size() && line[i + 1] == '"') {
      ++i;
    } else if (c == '"') {
      quoted = !quoted;
    } else if (c == ';' && !quoted) {
      // Cutting at the comment can leave blanks before the ';', so the rest is trimmed again: "k =
      // 1 ; note" becomes "k = 1".
      return Trim(line.substr(0, i));
    }
  }
  return line;
}

char FoldCase(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (FoldCase(a[i]) != FoldCase(b[i])) return false;
  }
  return true;
}

std::string Narrow(std::u16string_view wide) { return Utf16ToUtf8(wide); }

// A line that, written into the text, would become more than one line (or no
// key line at all) is refused rather than corrupting the text around it.
bool Storable(std::string_view key, std::string_view value) {
  // The key is checked trimmed because FindKey trims keys. '=' would split the key, ';' would
  // start a comment, '[' could make the line read as a section header, and a line break would make
  // two lines.
  if (Trim(key).empty() || key.find_first_of("\n=;[") != std::string_view::npos) return false;
  return value.find('\n') == std::string_view::npos;
}

// Walks the raw lines of text from a position.
struct LineCursor {
  // The caller sets begin before the first Advance; Step moves it on to the next line.
  std::string_view text;
  std::size_t begin;
  std::size_t end = 0;   // the line's "\n", or the text's end
  std::size_t next = 0;  // the following line

  // Because the cursor stops once begin reaches the text's end, a text ending in "\n" yields no
  // empty last line. For "a\nb" from 0: end 1 and next 2, then end 3 and next 3, then false.
  bool Advance() {
    if (begin >= text.size()) return false;
    end = text.find('\n', begin);
    if (end == std::string_view::npos) end = text.size();
    next = end < text.size() ? end + 1 : end;
    return true;
  }
  std::string_view Raw() const { return text.substr(begin, end - begin); }
  void Step() { begin = next; }
};

// Reads one optionally signed decimal at pos and skips the blanks before and after it, leaving pos
// where the caller expects ',' or the closing character.
bool ParseNumber(std::string_view text, std::size_t& pos, std::int32_t& value) {
  while (pos < text.size() && IsBlank(text[pos])) ++pos;
  bool negative = false;
  if (pos < text.size() && (text[pos] == '-' || text[pos] == '+')) negative = text[pos++] == '-';
  if (pos >= text.size() || text[pos] < '0' || text[pos] > '9') return false;
  std::int64_t n = 0;
  while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
    n = n * 10 + (text[pos++] - '0');
    // The bound is INT32_MAX + 1 so that "-2147483648" still parses, while "+2147483648" passes
    // here and is refused by the range test below. Stopping here also keeps n far from int64
    // overflow.
    if (n > std::int64_t{INT32_MAX} + 1) return false;
  }
  if (negative) n = -n;
  if (n > INT32_MAX || n < INT32_MIN) return false;
  value = static_cast<std::int32_t>(n);
  while (pos < text.size() && IsBlank(text[pos])) ++pos;
  return true;
}

}  // namespace

int ParseIniBool(std::string_view text) {
  if (EqualNoCase(text, "enable") || EqualNoCase(text, "true")) return 1;
  if (EqualNoCase(text, "disable") || EqualNoCase(text, "false")) return 0;
  return -1;
}

bool ParseIniColor(std::string_view text, std::uint32_t& color) {
  std::int32_t rgb[3];
  if (!ParseIniNumbers(text, '(', ')', rgb, 3)) return false;
  for (const std::int32_t part : rgb) {
    if (part < 0 || part > 255) return false;
  }
  // Red goes in the low byte: "(255,128,0)" gives 0x000080FF.
  color = static_cast<std::uint32_t>(rgb[0]) | static_cast<std::uint32_t>(rgb[1]) << 8 |
          static_cast<std::uint32_t>(rgb[2]) << 16;
  return true;
}

bool ParseIniInt(std::string_view text, std::int32_t& value) {
  // Neither a sign nor a leading blank is accepted, and parsing stops at the first non-digit, so
  // "42px" gives 42 and "-1" fails. Values from GetValue arrive already trimmed.
  if (text.empty() || text[0] < '0' || text[0] > '9') return false;
  std::int64_t n = 0;
  for (std::size_t i = 0; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    n = n * 10 + (text[i] - '0');
    // Before each multiply n is at most INT32_MAX, so n * 10 + 9 fits in int64.
    if (n > INT32_MAX) return false;
  }
  value = static_cast<std::int32_t>(n);
  return true;
}

// Blanks are allowed only around each number, never before open or after close, and every
// character must be used: "(1, 2,3)" gives three numbers, while "(1,2,3)x" and "(1,2)" with count
// 3 fail.
bool ParseIniNumbers(std::string_view text, char open, char close, std::int32_t* values,
                     int count) {
  std::size_t pos = 0;
  if (open != 0) {
    if (text.empty() || text[0] != open) return false;
    pos = 1;
  }
  for (int i = 0; i < count; ++i) {
    if (i > 0) {
      if (pos >= text.size() || text[pos] != ',') return false;
      ++pos;
    }
    if (!ParseNumber(text, pos, values[i])) return false;
  }
  if (close != 0) {
    if (pos >= text.size() || text[pos] != close) return false;
    ++pos;
  }
  return pos == text.size();
}

// Starting with one block of zeros gives Reset a buffer_[0] to write and makes Text() an empty
// string before any load.
BInifile::BInifile() : buffer_(kGrowth, '\0') {}

void BInifile::ClearSelection() {
  selected_ = false;
  section_.clear();
  header_ = body_ = kNone;
}

void BInifile::Reserve(std::size_t length) {
  // One byte beyond the text is kept for the terminator. Capacity rounds up to a multiple of
  // kGrowth and never shrinks: a length of 4096 needs 4097 bytes and gets 8192.
  if (length + 1 <= buffer_.size()) return;
  const std::size_t capacity = (length + 1 + kGrowth - 1) / kGrowth * kGrowth;
  buffer_.resize(capacity, '\0');
}

void BInifile::Splice(std::size_t position, std::size_t count, std::string_view text) {
  // text must not point into the buffer, because Reserve may move the buffer and memmove shifts
  // it. The tail moves before the copy so that a longer replacement cannot overwrite characters
  // not yet moved. Example: with length_ 10, position 3, count 1 and a 5-character text, 6 tail
  // bytes move from 4 to 8 and the length becomes 14.
  const std::size_t length = length_ - count + text.size();
  Reserve(length);
  char* data = buffer_.data();
  std::memmove(data + position + text.size(), data + position + count,
               length_ - position - count);
  if (!text.empty()) std::memcpy(data + position, text.data(), text.size());
  length_ = length;
  data[length_] = '\0';
}

void BInifile::LoadText(std::string_view text) {
  Reserve(text.size());
  if (!text.empty()) std::memcpy(buffer_.data(), text.data(), text.size());
  length_ = text.size();
  buffer_[length_] = '\0';
  state_ = 1;
  // The old header and body positions point into the replaced text, so the selection is dropped
  // and the next lookup searches again.
  ClearSelection();
}

bool BInifile::Load(const std::string& path, std::string* error) {
  // The buffer, state and path stay unchanged on any failure, because the file is gathered in a
  // local string first.
  auto fail = [&](int err) {
    if (error) *error = "Cannot read '" + path + "': " + SystemErrorText(err);
    return false;
  };
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return fail(errno);
  struct stat info;
  if (fstat(fd, &info) != 0) {
    const int err = errno;
    close(fd);
    return fail(err);
  }
  // Directories, devices and pipes are refused before reading.
  if (!S_ISREG(info.st_mode)) {
    close(fd);
    return fail(S_ISDIR(info.st_mode) ? EISDIR : EINVAL);
  }
  if (static_cast<std::uint64_t>(info.st_size) > kMaxLoadSize) {
    close(fd);
    return fail(EFBIG);
  }
  std::string text;
  char chunk[16384];
  for (;;) {
    const ssize_t got = read(fd, chunk, sizeof chunk);
    if (got < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      close(fd);
      return fail(err);
    }
    if (got == 0) break;
    text.append(chunk, static_cast<std::size_t>(got));
    // The size is checked again while reading because the file can grow after fstat.
    if (text.size() > kMaxLoadSize) {
      close(fd);
      return fail(EFBIG);
    }
  }
  close(fd);
  LoadText(text);
  path_ = path;
  return true;
}

void BInifile::Reset() {
  length_ = 0;
  buffer_[0] = '\0';
  state_ = 1;
  ClearSelection();
  // With the unnamed section selected and the text empty, SetValue finds neither a content line
  // nor a header and inserts at 0, so the text becomes "Version=1\n".
  SelectSection(u"");
  SetValue(u"Version", "1");
}

bool BInifile::Save(std::string* error) {
  if (path_.empty()) {
    if (error) *error = "No file to save the options to";
    return false;
  }
  if (length_ == 0) {
    if (error) *error = "Nothing to save to '" + path_ + "'";
    return false;
  }
  return WriteFileAtomically(path_, Text(), error);
}

void BInifile::SelectSection(std::u16string_view name) {
  std::string narrow = Narrow(name);
  // The check compares the exact UTF-8 name, so a differently cased name searches again. A
  // repeated name keeps header_ and body_ as edits left them.
  if (selected_ && narrow == section_) return;
  section_ = std::move(narrow);
  selected_ = true;
  header_ = body_ = kNone;
  // The unnamed section has no header, and its body begins at the top of the text.
  if (section_.empty()) {
    body_ = 0;
    return;
  }
  for (LineCursor line{Text(), 0}; line.Advance(); line.Step()) {
    const std::string_view seen = Examine(line.Raw());
    // Requiring exactly the name's length + 2 keeps "[ab]" from matching section "a". A missing
    // section leaves body_ at kNone, which SetValue takes as the cue to append a header.
    if (seen.size() == section_.size() + 2 && seen.front() == '[' && seen.back() == ']' &&
        EqualNoCase(seen.substr(1, section_.size()), section_)) {
      header_ = line.begin;
      body_ = line.next;
      return;
    }
  }
}

BInifile::KeyLine BInifile::FindKey(std::string_view key) const {
  if (body_ == kNone) return {};
  const std::string_view wanted = Trim(key);
  for (LineCursor line{Text(), body_}; line.Advance(); line.Step()) {
    const std::string_view seen = Examine(line.Raw());
    if (seen.empty()) continue;
    // The next section header ends the body.
    if (seen.front() == '[') break;
    const std::size_t equals = seen.find('=');
    if (equals == std::string_view::npos) continue;
    if (EqualNoCase(Trim(seen.substr(0, equals)), wanted)) {
      // value views the buffer and is valid only until the next Splice. end is next, so it takes
      // in the line's "\n".
      return {line.begin, line.next, Trim(seen.substr(equals + 1))};
    }
  }
  return {};
}

StringA BInifile::GetValue(std::u16string_view section, std::u16string_view key) {
  if (state_ != 1) return {};
  SelectSection(section);
  const KeyLine found = FindKey(Narrow(key));
  // The value is copied out at once, before any edit can move the buffer.
  return found.begin == kNone ? StringA() : StringA(std::string(found.value));
}

bool BInifile::HasKey(std::u16string_view section, std::u16string_view key) {
  if (state_ != 1) return false;
  SelectSection(section);
  // Unlike checking GetValue for emptiness, this tells a key with an empty value from a missing
  // key.
  return FindKey(Narrow(key)).begin != kNone;
}

std::vector<std::string> BInifile::Keys(std::u16string_view section) {
  std::vector<std::string> keys;
  if (state_ != 1) return keys;
  SelectSection(section);
  if (body_ == kNone) return keys;
  for (LineCursor line{Text(), body_}; line.Advance(); line.Step()) {
    const std::string_view seen = Examine(line.Raw());
    if (seen.empty()) continue;
    if (seen.front() == '[') break;
    const std::size_t equals = seen.find('=');
    if (equals != std::string_view::npos) keys.emplace_back(Trim(seen.substr(0, equals)));
  }
  return keys;
}

bool BInifile::SetValue(std::u16string_view key, std::string_view value) {
  if (state_ != 1) return false;
  // A write made before any section was selected goes to the unnamed section.
  if (!selected_) SelectSection(u"");
  const std::string narrow = Narrow(key);
  if (!Storable(narrow, value)) return false;
  std::string line;
  line.reserve(narrow.size() + value.size() + 3);
  // The leading "\n" serves an insertion that replaces an anchor's line break. A replacement, or
  // an insertion at a line start, uses the line without that first character.
  line.append("\n").append(narrow).append("=").append(value).append("\n");

  const KeyLine existing = FindKey(narrow);
  if (existing.begin != kNone) {
    // The whole raw line, trailing comment included, is replaced; a last line that had no "\n"
    // gains one.
    Splice(existing.begin, existing.end - existing.begin, std::string_view(line).substr(1));
    return true;
  }
  if (body_ == kNone) {
    // The leading "\n" ends a last line that has no line break and otherwise leaves a blank line:
    // "a=1\n" becomes "a=1\n\n[s]\n", with header_ 5 and body_ 10, the text's end.
    const std::string header = "\n[" + section_ + "]\n";
    const std::size_t at = length_;
    Splice(at, 0, header);
    header_ = at + 1;
    body_ = length_;
  }
  // The new line goes after the last line of the body that has content.
  std::size_t anchor = kNone;
  for (LineCursor cursor{Text(), body_}; cursor.Advance(); cursor.Step()) {
    const std::string_view seen = Examine(cursor.Raw());
    if (seen.empty()) continue;
    if (seen.front() == '[') break;
    // anchor is the line's "\n", or the text's end for a last line without one.
    anchor = cursor.end;
  }
  if (anchor == kNone) {
    if (header_ == kNone) {
      Splice(body_, 0, std::string_view(line).substr(1));
      return true;
    }
    LineCursor header{Text(), header_};
    header.Advance();
    anchor = header.end;
  }
  // Replacing the anchor's "\n" with "\nkey=value\n" puts the new line right after the anchor line
  // and before any blank lines: with anchor 3, "a=1\n\n[t]" becomes "a=1\nb=2\n\n[t]". At the
  // text's end nothing is replaced, and the leading "\n" ends the last line.
  Splice(anchor, anchor < length_ ? 1 : 0, line);
  return true;
}

bool BInifile::DeleteKey(std::u16string_view key) {
  if (state_ != 1) return false;
  if (!selected_) SelectSection(u"");
  const KeyLine existing = FindKey(Narrow(key));
  if (existing.begin != kNone) Splice(existing.begin, existing.end - existing.begin, {});
  // The result is true for a missing key as well; only a state other than 1 gives false.
  return true;
}

std::uint8_t BInifile::ReadBool(std::u16string_view section, std::u16string_view key,
                                std::uint8_t fallback) {
  const int value = ParseIniBool(GetValue(section, key));
  // A negative result means the value was not recognised, and that includes an empty value for a
  // missing key.
  return value < 0 ? fallback : static_cast<std::uint8_t>(value);
}

std::int32_t BInifile::ReadInt(std::u16string_view section, std::u16string_view key,
                               std::int32_t current) {
  std::int32_t value = current;
  return ParseIniInt(GetValue(section, key), value) ? value : current;
}

std::uint32_t BInifile::ReadColor(std::u16string_view section, std::u16string_view key,
                                  std::uint32_t current) {
  std::uint32_t color = current;
  // ParseIniColor leaves color unchanged on failure, so its result needs no check.
  ParseIniColor(GetValue(section, key), color);
  return color;
}

StringA BInifile::ReadString(std::u16string_view section, std::u16string_view key) {
  return GetValue(section, key);
}

bool BInifile::ReadWindowPos(std::u16string_view section, std::u16string_view key,
                             std::int32_t& x, std::int32_t& y, std::int32_t& width,
                             std::int32_t& height, std::uint8_t& maximized) {
  std::int32_t v[5];
  // Unlike colors, the five numbers have no brackets. The results go to locals first, so the
  // outputs stay unchanged on failure.
  if (!ParseIniNumbers(GetValue(section, key), 0, 0, v, 5)) return false;
  x = v[0];
  y = v[1];
  width = v[2];
  height = v[3];
  maximized = v[4] != 0 ? 1 : 0;
  return true;
}

bool BInifile::WriteBool(std::u16string_view section, std::u16string_view key,
                         std::uint8_t value) {
  // The state is checked before SelectSection, so a refused write leaves the selection as it was.
  if (state_ != 1) return false;
  SelectSection(section);
  return SetValue(key, value ? "enable" : "disable");
}

bool BInifile::WriteInt(std::u16string_view section, std::u16string_view key,
                        std::int32_t value) {
  if (state_ != 1) return false;
  // 16 characters hold "-2147483648" and the terminator.
  char text[16];
  std::snprintf(text, sizeof text, "%d", value);
  SelectSection(section);
  return SetValue(key, text);
}

bool BInifile::WriteColor(std::u16string_view section, std::u16string_view key,
                          std::uint32_t color) {
  if (state_ != 1) return false;
  char text[48];
  // This is the inverse of ParseIniColor, and the top byte is dropped: 0x000080FF is written as
  // "(255,128,0)".
  std::snprintf(text, sizeof text, "(%u,%u,%u)", color & 0xFF, (color >> 8) & 0xFF,
                (color >> 16) & 0xFF);
  SelectSection(section);
  return SetValue(key, text);
}

bool BInifile::WriteString(std::u16string_view section, std::u16string_view key,
                           std::string_view text) {
  if (state_ != 1) return false;
  SelectSection(section);
  return text.empty() ? DeleteKey(key) : SetValue(key, text);
}

bool BInifile::WriteWindowPos(std::u16string_view section, std::u16string_view key,
                              std::int32_t x, std::int32_t y, std::int32_t width,
                              std::int32_t height, std::uint8_t maximized) {
  if (state_ != 1) return false;
  char text[80];
  // 80 characters hold five numbers of at most 11 characters each, four commas and the terminator.
  std::snprintf(text, sizeof text, "%d,%d,%d,%d,%d", x, y, width, height, maximized ? 1 : 0);
  SelectSection(section);
  return SetValue(key, text);
}

}  // namespace kv
