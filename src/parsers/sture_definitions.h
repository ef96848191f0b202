// StureDefinitions: the structure definitions of one parser, read from the
// ".sture" text file beside the parser file, and laid over a document's bytes
// when the parser asks for a structure (KvnFileMakeStruct).
//
// The notation (parsed by StureParser, sture_parser.h):
//     typedef struct Name;                          forward declaration
//     typedef struct [tag] { field lines } [alias];  structure (named by alias, else tag)
//     field line:  type [name] [dimensions] ; [// comment]
// with the types "BYTE", "WORD", "DWORD", "QWORD" (hexadecimal unsigned
// elements of 1, 2, 4, 8 bytes), "char", "short", "long", "__int64" (decimal
// signed elements of the same sizes), a typedef, or a structure stored
// before or declared forward. A
// dimension is a number, a define, or - as the only dimension - the name of
// an earlier numeric field (a count source: the count is minus that field's
// index). The set keeps the complete, error-free structures of the last text
// read and all of its forward names; defines and typedefs are looked up but
// nothing in the notation adds any.
//
// Names are ordered and compared by UTF-16 code unit, case-sensitively. Every
// name, type name and comment lives in the set's pool until the next parse.
// The set owns its Struct objects.
//
// Laying (MakeStructAt, Struct::LayStruct): the structure is laid from the
// document's run address field by field. A numeric field gets its comment
// (or, without one, its name) as the on-line comment at the run address and
// then `count` elements of its size in the run format with the field's
// decimal/signed bits (words exactly as KvnFileRunWords makes them); a
// structure field lays the named structure with a collapse of its own; the
// first field that fails ends the structure, which still counts as laid. The
// whole gets an open collapse. A structure met again further up its own chain
// of calls is not laid again ("Recursive call struct %s").
//
// Threads: loading runs on the interface thread, laying on the threads of
// parse runs (under the document's markup lock, taken before the set's own
// lock). The set's lock is re-entrant and is held for a whole load and for a
// whole laying, so a reload never changes a structure that is being laid,
// and two documents of a parser that parses several files at once lay one
// after the other (the in-use flags and the recorded document, structure and
// address of the fields are the state of one laying).
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "foundation/chunk.h"
#include "foundation/memory_cluster.h"
#include "foundation/strings.h"
#include "foundation/types.h"

namespace kv {

class FileDocument;
class StureDefinitions;
struct Struct;

// Type word of a field: bits 0-7 the element kind, 12 decimal, 13 signed,
// 15 pointer mark. A kind whose low four bits are 0xD is numeric; its high
// four bits are the element size in bytes (1, 2, 4 or 8).
inline constexpr std::uint32_t kStureKindMask = 0xFF;
inline constexpr std::uint32_t kStureKindByte = 0x1D;
inline constexpr std::uint32_t kStureKindWord = 0x2D;
inline constexpr std::uint32_t kStureKindDword = 0x4D;
inline constexpr std::uint32_t kStureKindQword = 0x8D;
inline constexpr std::uint32_t kStureKindStruct = 0xFF;
inline constexpr std::uint32_t kStureDecimal = 1u << 12;
inline constexpr std::uint32_t kStureSigned = 1u << 13;
inline constexpr std::uint32_t kSturePointer = 1u << 15;
// The type words of the type keywords: the unsigned hexadecimal BYTE, WORD,
// DWORD, QWORD and the signed decimal char, short, long, __int64.
inline constexpr std::uint32_t kStureTypeShort = 0x302D;
inline constexpr std::uint32_t kStureTypeWord = 0x002D;
inline constexpr std::uint32_t kStureTypeByte = 0x001D;
inline constexpr std::uint32_t kStureTypeDword = 0x004D;
inline constexpr std::uint32_t kStureTypeQword = 0x008D;
inline constexpr std::uint32_t kStureTypeChar = 0x301D;
inline constexpr std::uint32_t kStureTypeLong = 0x304D;
inline constexpr std::uint32_t kStureTypeInt64 = 0x308D;
// The largest count of a field.
inline constexpr std::int64_t kStureCountLimit = 0x7FFFFFFF;

// The title of the text window that shows the error report.
inline constexpr const char16_t* kStureReportTitle = u".sture file error(s)";

constexpr bool IsStureNumericKind(std::uint32_t type) { return ((type & kStureKindMask) & 0xF) == 0xD; }
// The element size of a numeric kind in bytes.
constexpr std::int64_t StureElementSize(std::uint32_t type) { return (type & kStureKindMask) >> 4; }

struct StureKeyword {
  std::u16string_view spelling;
  std::uint32_t type;
};

inline constexpr StureKeyword kStureKeywords[] = {
    {u"BYTE", kStureTypeByte},  {u"WORD", kStureTypeWord},  {u"DWORD", kStureTypeDword},  {u"QWORD", kStureTypeQword},
    {u"char", kStureTypeChar},  {u"short", kStureTypeShort}, {u"long", kStureTypeLong},    {u"__int64", kStureTypeInt64},
};

struct StureDefine {
  const char16_t* name;
  std::int64_t value;
};

struct StureTypedef {
  const char16_t* name;
  std::uint16_t type;
};

// One field of a structure.
struct _SRecord {
  std::uint32_t type;       // type word (low 16 bits used)
  std::int32_t count;       // elements; <= 0 from a field name: a count source over field -count
  const char16_t* name;     // pooled; empty when the field has none
  const char16_t* typeName; // pooled; the structure of a structure field, else empty
  const char16_t* comment;  // pooled; empty when none
  // Set each time the field is laid.
  FileDocument* document;
  Struct* structure;
  Address address;
};

struct Struct {
  static constexpr int kFieldChunk = 16;

  Struct(StureDefinitions& owner, std::u16string_view structName)
      : name(structName), definitions(&owner) {}

  // Lays the fields from the document's run address (see the file comment);
  // false only when the structure is already being laid further up.
  bool LayStruct(FileDocument& document);

  StringW name;
  TChunk<_SRecord> fields{kFieldChunk};
  bool inUse = false;
  StureDefinitions* definitions;  // the set that owns this structure

 private:
  bool LayField(FileDocument& document, _SRecord& field);
};

class StureDefinitions {
 public:
  static constexpr std::size_t kPoolBlock = 65536;
  static constexpr int kListChunk = 16;

  StureDefinitions();
  ~StureDefinitions();
  StureDefinitions(const StureDefinitions&) = delete;
  StureDefinitions& operator=(const StureDefinitions&) = delete;

  // Loads the set from the definitions file of the parser at parserPath
  // (UTF-16; the part of the file name from its last dot on replaced by
  // ".sture"). An empty path (the internal parser) loads nothing. The file is
  // read again only when it changed since the last load (modification time,
  // size or identity); a missing, unreadable or unchanged file keeps the set
  // as it is and returns true. False when the text read had errors: the
  // caller shows ErrorReport() titled kStureReportTitle; the complete,
  // error-free structures stay defined.
  bool LoadStructures(const StringW& parserPath, std::int32_t codeSize);
  // Parses text as the whole definitions file (no file access): the set is
  // emptied first. True when there were no errors.
  bool ParseText(std::u16string_view text);

  // The structure called name, or null. Valid until the next load.
  Struct* FindStruct(const char16_t* name) const;
  // Lays the structure called name at the document's run address and adds
  // its open collapse (the caller has stored the run address). Logs the error
  // "Structure %s not found" when there is none.
  bool MakeStructAt(FileDocument& document, const char16_t* name);
  // Empties the structures, forward names, defines, typedefs and the pool.
  void ClearStructures();

  // The report of the last parse: entries of "Line %d:<line text>\r\n", a
  // caret line under the offending token, and a "(aborted)" entry when the
  // parse stopped early.
  const StringW& ErrorReport() const { return report_; }
  std::int32_t ErrorCount() const { return errorCount_; }
  // The definitions file of the last LoadStructures.
  const StringW& DefinitionsPath() const { return watchPath_; }
  std::int32_t CodeSize() const { return codeSize_; }

  std::int32_t StructCount() const { return structures_.Count(); }
  const Struct& StructAt(std::int32_t i) const { return *structures_.At(i); }
  bool IsForwardName(const char16_t* name) const;
  std::int32_t ForwardCount() const { return forwards_.Count(); }
  const StureDefine* FindDefine(const char16_t* name) const;
  const StureTypedef* FindTypedef(const char16_t* name) const;

  // The definitions path of a parser file (see LoadStructures).
  static StringW DefinitionsPathOf(const StringW& parserPath);
  // The text of a definitions file's bytes: carriage return and line feed
  // pairs become line feeds, UTF-8 becomes UTF-16, a leading byte-order mark
  // is dropped.
  static std::u16string DecodeFileText(std::string_view bytes);

 private:
  friend class StureParser;

  struct StructName {
    const char16_t* operator()(const Struct& s) const { return s.name.c_str(); }
  };
  using DefineTable = TChunkSortKey<StureDefine, const char16_t*, TChunkField<&StureDefine::name>>;
  using TypedefTable = TChunkSortKey<StureTypedef, const char16_t*, TChunkField<&StureTypedef::name>>;
  using StructTable = TChunkPtrSortKey<Struct*, const char16_t*, StructName>;

  // The file's identity as of the last reading.
  struct FileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    std::int64_t seconds = 0;
    std::int64_t nanoseconds = 0;
    bool operator==(const FileStamp&) const = default;
  };

  // Used by the parser.
  const char16_t* StoreText(std::u16string_view text) { return pool_.Store(text); }
  void AddForward(std::u16string_view name);
  void AddStruct(std::unique_ptr<Struct> structure);
  void ParseLocked(std::u16string_view text);
  void ClearLocked();

  mutable std::recursive_mutex lock_;
  TStringMemory<char16_t> pool_;
  DefineTable defines_;
  TypedefTable typedefs_;
  StructTable structures_;
  TypedefTable forwards_;
  StringW watchPath_;
  bool watching_ = false;
  FileStamp stamp_;
  std::int32_t codeSize_ = 0;
  StringW report_;
  std::int32_t errorCount_ = 0;
};

}  // namespace kv
