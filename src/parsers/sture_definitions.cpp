// StureDefinitions: the lists, loading with the change check, and parsing.
#include "parsers/sture_definitions.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>
#include <string>

#include "foundation/path_text.h"
#include "foundation/utf8.h"
#include "parsers/sture_parser.h"

namespace kv {

namespace {

// Reads the whole file at path; false when it cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::string& bytes) {
  // O_CLOEXEC keeps the descriptor from being inherited by a child process started while the file
  // is open.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = true;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      // A read interrupted by a signal is retried. Any other failure makes the result false, and
      // bytes may then hold a partial prefix that the caller drops.
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return ok;
}

}  // namespace

StureDefinitions::StureDefinitions()
    : pool_(kPoolBlock, 0),
      defines_(kListChunk),
      typedefs_(kListChunk),
      structures_(kListChunk),
      forwards_(kListChunk) {}

StureDefinitions::~StureDefinitions() { ClearLocked(); }

std::u16string StureDefinitions::DecodeFileText(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // Only the carriage return of a CR LF pair is dropped; a lone CR stays. For example "a\r\nb\r"
    // becomes "a\nb\r". The tokenizer treats only '\n' as a line end.
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
    text.push_back(bytes[i]);
  }
  std::u16string wide = Utf8ToUtf16(text);
  if (!wide.empty() && wide.front() == u'\uFEFF') wide.erase(0, 1);
  return wide;
}

StringW StureDefinitions::DefinitionsPathOf(const StringW& parserPath) {
  // Only a dot of the file name counts, not one of a folder.
  const std::size_t slash = parserPath.find_last_of(u'/');
  const std::size_t dot = parserPath.find_last_of(u'.');
  // For "/a.b/parser" the last dot lies in a folder, so hasDot is false and the result is
  // "/a.b/parser.sture". "/p/x.so" gives "/p/x.sture". Only '/' counts as a separator.
  const bool hasDot = dot != StringW::npos && (slash == StringW::npos || dot > slash);
  return StringW(parserPath.substr(0, hasDot ? dot : parserPath.size())) + u".sture";
}

bool StureDefinitions::LoadStructures(const StringW& parserPath, std::int32_t codeSize) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  // The code size is recorded even when the path is empty or the file is unchanged.
  codeSize_ = codeSize;
  if (parserPath.empty()) return true;

  const StringW path = DefinitionsPathOf(parserPath);
  // A new path clears watching_, so its first stat always leads to a read, even if its stamp
  // equals the old file's.
  if (path != watchPath_) {
    watchPath_ = path;
    watching_ = false;
  }
  const std::string file = TextToPath(path);
  struct stat info {};
  // A missing file leaves the set and the stamp untouched, so the next load after the file appears
  // reads it.
  if (::stat(file.c_str(), &info) != 0) return true;
  FileStamp stamp;
  stamp.device = info.st_dev;
  stamp.inode = info.st_ino;
  stamp.size = info.st_size;
  stamp.seconds = info.st_mtim.tv_sec;
  stamp.nanoseconds = info.st_mtim.tv_nsec;
  // The stamp is taken before reading, so when the read below fails, the same unchanged file is
  // not tried again until its stamp changes.
  if (watching_ && stamp == stamp_) return true;
  stamp_ = stamp;
  watching_ = true;

  std::u16string text;
  try {
    std::string bytes;
    if (!ReadWholeFile(file, bytes)) return true;
    text = DecodeFileText(bytes);
  } catch (const std::bad_alloc&) {
    return true;  // as a file that cannot be read: the set stays as it is
  }
  // ParseText takes the re-entrant lock again and empties the set. Only from here is the old set
  // replaced.
  return ParseText(text);
}

bool StureDefinitions::ParseText(std::u16string_view text) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  ParseLocked(text);
  // Structures parsed without error stay stored even when this returns false.
  return errorCount_ == 0;
}

void StureDefinitions::ParseLocked(std::u16string_view text) {
  report_.clear();
  errorCount_ = 0;
  // The parser's StoreText and AddStruct then fill the emptied pool and lists.
  ClearLocked();
  StureParser parser(*this, text, report_);
  errorCount_ = parser.Run();
}

void StureDefinitions::ClearStructures() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  ClearLocked();
}

void StureDefinitions::ClearLocked() {
  // The table holds raw pointers owned by the set, so each Struct is deleted before Reset. The
  // pool is cleared last because the names point into it.
  for (int i = 0; i < structures_.Count(); ++i) delete structures_.At(i);
  structures_.Reset();
  defines_.Reset();
  typedefs_.Reset();
  forwards_.Reset();
  pool_.Clear();
}

Struct* StureDefinitions::FindStruct(const char16_t* name) const {
  // A null name is looked up as the empty name and is never dereferenced.
  const int i = structures_.Find(name != nullptr ? name : u"");
  return i >= 0 ? structures_.At(i) : nullptr;
}

bool StureDefinitions::IsForwardName(const char16_t* name) const {
  return forwards_.Find(name != nullptr ? name : u"") >= 0;
}

const StureDefine* StureDefinitions::FindDefine(const char16_t* name) const {
  const int i = defines_.Find(name != nullptr ? name : u"");
  // The pointer refers into the list and is valid until the next clear.
  return i >= 0 ? &defines_.At(i) : nullptr;
}

const StureTypedef* StureDefinitions::FindTypedef(const char16_t* name) const {
  const int i = typedefs_.Find(name != nullptr ? name : u"");
  return i >= 0 ? &typedefs_.At(i) : nullptr;
}

void StureDefinitions::AddForward(std::u16string_view name) {
  const std::u16string key(name);
  // A repeated forward name is stored once. Its type is 0.
  if (forwards_.Find(key.c_str()) >= 0) return;
  forwards_.Add(StureTypedef{pool_.Store(name), 0});
}

void StureDefinitions::AddStruct(std::unique_ptr<Struct> structure) {
  // The pointer is added before it is released, so if Add throws, the unique_ptr still deletes the
  // structure.
  structures_.Add(structure.get());
  structure.release();
}

}  // namespace kv
