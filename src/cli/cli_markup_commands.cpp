// The commands that annotate a document, so that a state can be built and
// read without a window (with --state FILE or --saved; without one the
// changes end with the command):
//
//   name FILE ADDR TEXT       names ADDR (renames its newest name; "" removes it)
//   comment FILE ADDR TEXT    the line comment of ADDR ("" removes it)
//   online FILE ADDR TEXT     the on-line comment of ADDR
//   bookmark FILE ADDR [NOTE] a bookmark at ADDR; unbookmark FILE ADDR removes it
//   code FILE ADDR [COUNT]    COUNT instructions at ADDR (default 1)
//   dump FILE ADDR SIZE       a dump of SIZE bytes at ADDR
//   annotate FILE             the same verbs without FILE, one per line from
//                             standard input; "ok N" (N the line number) is
//                             printed once the change of line N is saved, an
//                             error line otherwise
//                             (--print-markup: then the markup as below)
//   markup FILE               every record of the markup, one per line:
//                             region ADDR ATTRIBUTES, name ADDR KIND TEXT,
//                             comment|online ADDR TEXT, bookmark ADDR COLOUR
//                             NOTE, collapse START END FLAGS, string ADDR
//                             WORD, reference SOURCE TARGET, history ADDR
//                             LINE, then "history-read N" (hex numbers)
//
// In TEXT and NOTE, "\n" stands for a line feed and "\\" for a backslash.
// Each change is one user command: one transaction of the state.
#include <algorithm>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>

#include "cli/cli_command.h"
#include "cli/cli_document_run.h"
#include "cli/cli_open.h"
#include "document/file_document.h"
#include "listing/maker_run.h"
#include "platform/lock.h"
#include "session/saved_state.h"
#include "state/markup_snapshot.h"

namespace kv::cli {
namespace {

std::u16string Unescape(const std::string& text) {
  std::string plain;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == 'n' || text[i + 1] == '\\')) {
      plain.push_back(text[i + 1] == 'n' ? '\n' : '\\');
      ++i;
    } else {
      plain.push_back(text[i]);
    }
  }
  return StringW::FromUtf8(plain);
}

std::int64_t ParseCount(const std::string& text, const std::string& what) {
  const Address value = ParseHexAddress(text, what);
  if (value <= 0) throw UsageError{"bad " + what + " '" + text + "'"};
  return value;
}

// Applies one verb with its words (the verb first, no FILE); returns an
// empty text on success, else why it failed. Throws UsageError for words
// that do not fit the verb.
std::string Apply(FileDocument& document, const std::vector<std::string>& words) {
  if (words.empty()) throw UsageError{"a change needs a verb"};
  const std::string& verb = words[0];
  auto arity = [&](std::size_t least, std::size_t most, const char* form) {
    if (words.size() < least + 1 || words.size() > most + 1) throw UsageError{verb + " takes " + form};
  };
  auto text = [&](std::size_t i) { return i < words.size() ? Unescape(words[i]) : std::u16string(); };
  if (verb != "name" && verb != "comment" && verb != "online" && verb != "bookmark" && verb != "unbookmark" &&
      verb != "code" && verb != "dump") {
    throw UsageError{"unknown change '" + verb + "'"};
  }
  if (words.size() < 2) throw UsageError{verb + " needs an address"};
  const Address address = ParseHexAddress(words[1], "address");
  UserChangeGroup group(document);
  LockGuard markup(document.MarkupLock());
  if (verb == "name") {
    arity(2, 2, "ADDR TEXT");
    const std::u16string name = text(2);
    const char16_t* old = document.Names().NameTextAt(address, 0);
    if (old == nullptr && name.empty()) return "no name at the address";
    if (!document.Names().AcceptsDialogText(name.c_str(), old != nullptr) ||
        !document.Names().ApplyDialogText(address, old, name.c_str())) {
      return "the name is not valid or is taken";
    }
    return {};
  }
  if (verb == "comment" || verb == "online") {
    arity(1, 2, "ADDR [TEXT]");
    if (!document.CheckAddress(address)) return "the address is in no segment";
    BComment& store = verb == "comment" ? static_cast<BComment&>(document.LineComments())
                                        : static_cast<BComment&>(document.OnlineComments());
    store.SetComment(address, text(2).c_str());
    return {};
  }
  if (verb == "bookmark") {
    arity(1, 2, "ADDR [NOTE]");
    if (!document.CheckAddress(address)) return "the address is in no segment";
    document.Bookmarks().SetBookmark(address, text(2).c_str(), 0);
    return {};
  }
  if (verb == "unbookmark") {
    arity(1, 1, "ADDR");
    return document.Bookmarks().RemoveBookmark(address) ? std::string() : "no bookmark at the address";
  }
  if (verb == "code") {
    arity(1, 2, "ADDR [COUNT]");
    const std::int64_t count = words.size() > 2 ? ParseCount(words[2], "count") : 1;
    document.SetRunAddress(address);
    return MakeCodeAtRun(document, count) ? std::string() : "no code could be made there";
  }
  arity(2, 2, "ADDR SIZE");
  const std::int64_t size = ParseCount(words[2], "size");
  document.SetRunAddress(address);
  return MakeDumpAtRun(document, size, false) ? std::string() : "no dump could be made there";
}

std::vector<std::string> Words(const std::string& line) {
  // Verb and address are words; the rest of the line is one text.
  std::vector<std::string> words;
  std::istringstream in(line);
  std::string word;
  for (int i = 0; i < 2 && in >> word; ++i) words.push_back(word);
  std::string rest;
  std::getline(in, rest);
  const std::size_t start = rest.find_first_not_of(" \t");
  if (start != std::string::npos) {
    // A count or size is one more word; a text keeps its inner spaces.
    words.push_back(rest.substr(start));
  }
  return words;
}

std::string Escaped(const std::u16string& text) {
  std::string out;
  for (char c : StringW(text).ToUtf8()) {
    if (c == '\n') out += "\\n";
    else if (c == '\\') out += "\\\\";
    else out.push_back(c);
  }
  return out;
}

std::string Hex(std::int64_t value) { return HexText(static_cast<std::uint64_t>(value)); }

}  // namespace

void PrintMarkup(FileDocument& document, const CommandIo& io) {
    const MarkupSnapshot s = CaptureMarkup(document);
    for (const SavedRecord& r : s.regions) PrintLine(io.out, "region " + Hex(r.address) + " " + Hex(r.value));
    for (const SavedText& t : s.names) {
      PrintLine(io.out, "name " + Hex(t.address) + " " + Hex(t.value) + " " + Escaped(t.text));
    }
    for (const SavedText& t : s.lineComments) PrintLine(io.out, "comment " + Hex(t.address) + " " + Escaped(t.text));
    for (const SavedText& t : s.onlineComments) PrintLine(io.out, "online " + Hex(t.address) + " " + Escaped(t.text));
    for (const SavedText& t : s.bookmarks) {
      PrintLine(io.out, "bookmark " + Hex(t.address) + " " + Hex(t.value) + " " + Escaped(t.text));
    }
    for (const SavedRange& c : s.collapses) {
      PrintLine(io.out, "collapse " + Hex(c.start) + " " + Hex(c.end) + " " + Hex(c.value));
    }
    for (const SavedRecord& r : s.strings) PrintLine(io.out, "string " + Hex(r.address) + " " + Hex(r.value));
    for (const SavedRange& r : s.references) PrintLine(io.out, "reference " + Hex(r.start) + " " + Hex(r.end));
    for (const SavedRecord& r : s.history) PrintLine(io.out, "history " + Hex(r.address) + " " + Hex(r.value));
    PrintLine(io.out, "history-read " + Hex(s.historyRead));
}

int RunMarkup(const Arguments& args, const CommandIo& io) {
  Arguments rest = args;
  const OpenOptions open = ParseOpenOptions(rest);
  CheckPositionals("markup", rest, 1, "one FILE");
  return OpenAndRun(rest[0], open, io, [&](CliSession&, FileDocument& document) {
    PrintMarkup(document, io);
    return kExitOk;
  });
}

int RunChange(const std::string& verb, const Arguments& args, const CommandIo& io) {
  Arguments rest = args;
  const OpenOptions open = ParseOpenOptions(rest);
  if (rest.empty()) throw UsageError{verb + " needs a FILE"};
  for (const std::string& arg : rest) {
    if (arg.size() > 1 && arg[0] == '-' && arg.find_first_not_of("0123456789", 1) != std::string::npos) {
      throw UsageError{"unknown option '" + arg + "' for " + verb};
    }
  }
  std::vector<std::string> words{verb};
  words.insert(words.end(), rest.begin() + 1, rest.end());
  return OpenAndRun(rest[0], open, io, [&](CliSession&, FileDocument& document) {
    const std::string failure = Apply(document, words);
    if (!failure.empty()) {
      std::fprintf(io.err, "korvane-cli: %s: %s\n", verb.c_str(), failure.c_str());
      return kExitNotReady;
    }
    return kExitOk;
  });
}

int RunAnnotate(const Arguments& args, const CommandIo& io) {
  Arguments rest = args;
  const OpenOptions open = ParseOpenOptions(rest);
  const auto print = std::find(rest.begin(), rest.end(), "--print-markup");
  const bool printMarkup = print != rest.end();
  if (printMarkup) rest.erase(print);
  CheckPositionals("annotate", rest, 1, "one FILE");
  return OpenAndRun(rest[0], open, io, [&](CliSession& session, FileDocument& document) {
    int status = kExitOk;
    std::string line;
    for (std::int64_t number = 1; std::getline(std::cin, line); ++number) {
      if (line.empty()) continue;
      std::string failure;
      try {
        failure = Apply(document, Words(line));
      } catch (const UsageError& error) {
        failure = error.message;
      }
      // A maker's reference rescan may run on; its pairs are saved with the
      // next snapshot, the change itself is saved now.
      if (failure.empty()) {
        std::fprintf(io.out, "ok %lld\n", static_cast<long long>(number));
      } else {
        std::fprintf(io.out, "error %lld: %s\n", static_cast<long long>(number), failure.c_str());
        status = kExitNotReady;
      }
      std::fflush(io.out);
    }
    session.WaitForIdle();
    if (printMarkup) PrintMarkup(document, io);
    return status;
  });
}

}  // namespace kv::cli
