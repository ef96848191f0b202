/*
 * kvn_api.h: the interface between Korvane and its parser libraries.
 *
 * A parser library is a shared object with the extension ".kvn32" in the
 * parser folder. It exports IKnowThisFile and ParseFile (required) and may
 * export ApiVersionUsed, KvnID, KvnTitle, KvnFlags, OnFileOpen and
 * OnFileClose. It marks up a document only through the KvnFile* functions
 * below (the twenty of the interface version and two extensions, AddName
 * and MakeData), which the program's executable exports: a library leaves
 * them undefined (link it with -shared and without -z defs) and the loader
 * resolves them against the program when the library is loaded. Korvane
 * loads libraries with RTLD_NOW | RTLD_LOCAL, so a library that names a
 * function the program does not export is refused at load time.
 *
 * Conventions: plain C calling convention; the document identifier comes
 * first; addresses, file offsets and file/virtual sizes are signed 64-bit;
 * texts are zero-terminated UTF-16 (char16_t) that the program copies, the
 * caller keeps ownership; results are one byte, 1 for success and 0 for
 * failure. A function called with the identifier of no open document returns
 * 0 and changes nothing. Failures are reported as lines in the document's
 * log; error lines make the parse run fail.
 *
 * The run cursor: every document keeps a run address (-1 = none; a new
 * document has none) and a run format (the display format of the words that
 * KvnFileMakeWords/RunWords/RunWord make). The Make functions first store
 * their address as the run address, then check that it lies in a segment
 * ("Address %s not found" otherwise) and run the maker; a maker that succeeds
 * moves the run address to the first address after what it made. The Run
 * functions start at the current run address.
 *
 * Records: IKnowThisFile receives a FILE_PROBE_DATA that it fills in
 * (code size, processor, base address, file flags); OnFileOpen, ParseFile and
 * OnFileClose receive the FILE_PARSE_DATA of the document, whose documentId
 * is the identifier to pass to the KvnFile* functions. All integers are
 * little-endian; the layouts are fixed and checked below.
 */
#ifndef KVN_API_H
#define KVN_API_H

#include <stddef.h>
#include <stdint.h>

#ifndef __cplusplus
#include <uchar.h>
#endif

/* The interface version of this header. A library whose ApiVersionUsed
 * returns a larger value is refused. */
#define KVN_API_VERSION 2506

#ifdef __cplusplus
#define KVN_EXTERN_C extern "C"
#else
#define KVN_EXTERN_C
#endif

/* Marks the exports of a parser library. */
#define KVN_EXPORT KVN_EXTERN_C __attribute__((visibility("default")))

/* ------------------------------------------------------------------------ */
/* File flags (fileFlags, offset 8 of both records).                        */

/* The parser may parse several files at once (no busy flag while it parses). */
#define KVN_FILE_PARALLEL 0x00000010u
/* The user may choose Data / 16 / 32 / 64 as the code size. */
#define KVN_FILE_CHOOSE_DATA 0x00000100u
#define KVN_FILE_CHOOSE_16 0x00000200u
#define KVN_FILE_CHOOSE_32 0x00000400u
#define KVN_FILE_CHOOSE_64 0x00000800u
/* The user may edit the base address. */
#define KVN_FILE_EDIT_BASE 0x00001000u
/* Data order: BIG_ENDIAN alone = big-endian, neither = little-endian (both
 * fixed); both = the user chooses. ParseFile sees only BIG_ENDIAN or none. */
#define KVN_FILE_CHOOSE_ORDER 0x00002000u
#define KVN_FILE_BIG_ENDIAN 0x00004000u
/* Run the reference scan after parsing (code files only). */
#define KVN_FILE_SCAN_REFERS 0x00008000u
/* String scans after parsing: UTF-16 at odd addresses, at even addresses,
 * 8-bit strings. */
#define KVN_FILE_SCAN_WIDE_ODD 0x00100000u
#define KVN_FILE_SCAN_WIDE_EVEN 0x00200000u
#define KVN_FILE_SCAN_ASCII 0x00400000u

/* Processor (offset 14). Processor 0 is offered only with code size 0. */
#define KVN_PROCESSOR_NONE 0
#define KVN_PROCESSOR_X86 1

/* Parser flags (KvnFlags). */
#define KVN_PARSER_SECOND 0x00000002u

/* Run format bits (the word format of KvnFileMakeWords and its kin). */
#define KVN_FORMAT_PER_LINE_MASK 0x000000FFu /* elements per line, 1..255 */
#define KVN_FORMAT_BIG_ENDIAN 0x10000000u
#define KVN_FORMAT_EXPLICIT 0x20000000u
#define KVN_FORMAT_DECIMAL 0x40000000u
#define KVN_FORMAT_SIGNED 0x80000000u

/* ------------------------------------------------------------------------ */
/* Records.                                                                  */

/* Given to IKnowThisFile, 40 bytes then the path. */
typedef struct FILE_PROBE_DATA {
  uint32_t nameLength;   /*  0: bytes of fileName without the terminating zero */
  uint32_t documentId;   /*  4: always 0 while probing */
  uint32_t fileFlags;    /*  8: KVN_FILE_*, 0 on entry */
  uint16_t codeSize;     /* 12: 16, 32 or 64; 0 = data file (no code) */
  uint16_t processor;    /* 14: KVN_PROCESSOR_* */
  int64_t baseAddress;   /* 16 */
  int64_t reserved1;     /* 24: 0 */
  int64_t reserved2;     /* 32: 0 */
  char16_t fileName[];   /* 40: full path, UTF-16, zero-terminated */
} FILE_PROBE_DATA;

/* Given to OnFileOpen, ParseFile and OnFileClose, 48 bytes then the path.
 * Bytes 0-39 are the values the user confirmed; documentId is set once the
 * document has called the main parser's OnFileOpen (0 during that call). */
typedef struct FILE_PARSE_DATA {
  uint32_t nameLength;   /*  0 */
  uint32_t documentId;   /*  4 */
  uint32_t fileFlags;    /*  8 */
  uint16_t codeSize;     /* 12 */
  uint16_t processor;    /* 14 */
  int64_t baseAddress;   /* 16 */
  int64_t reserved1;     /* 24 */
  int64_t reserved2;     /* 32 */
  uint32_t programPrivate[2]; /* 40, 44: the program's; 0 for a parser */
  char16_t fileName[];   /* 48: full path, UTF-16, zero-terminated */
} FILE_PARSE_DATA;

#ifdef __cplusplus
#define KVN_STATIC_ASSERT static_assert
#else
#define KVN_STATIC_ASSERT _Static_assert
#endif
KVN_STATIC_ASSERT(offsetof(FILE_PROBE_DATA, fileFlags) == 8, "FILE_PROBE_DATA layout");
KVN_STATIC_ASSERT(offsetof(FILE_PROBE_DATA, codeSize) == 12, "FILE_PROBE_DATA layout");
KVN_STATIC_ASSERT(offsetof(FILE_PROBE_DATA, processor) == 14, "FILE_PROBE_DATA layout");
KVN_STATIC_ASSERT(offsetof(FILE_PROBE_DATA, baseAddress) == 16, "FILE_PROBE_DATA layout");
KVN_STATIC_ASSERT(offsetof(FILE_PROBE_DATA, fileName) == 40, "FILE_PROBE_DATA layout");
KVN_STATIC_ASSERT(offsetof(FILE_PARSE_DATA, programPrivate) == 40, "FILE_PARSE_DATA layout");
KVN_STATIC_ASSERT(offsetof(FILE_PARSE_DATA, fileName) == 48, "FILE_PARSE_DATA layout");

/* ------------------------------------------------------------------------ */
/* The exports of a parser library (names and types).                       */

/* Optional: the interface version the library was built for (KVN_API_VERSION). */
typedef int32_t (*KvnApiVersionUsedFn)(void);
/* Required: 1 when the library knows the file; fills in the probe record. */
typedef uint8_t (*KvnIKnowThisFileFn)(FILE_PROBE_DATA* probe);
/* Required: parses the file through the KvnFile* functions; 1 on success. */
typedef uint8_t (*KvnParseFileFn)(FILE_PARSE_DATA* parse);
/* Optional: the parser's identifier, 0 (none) or a value above 0xFFFF. */
typedef uint32_t (*KvnIDFn)(void);
/* Optional: the title (copied at once); the file name when missing or empty. */
typedef const char16_t* (*KvnTitleFn)(void);
/* Optional: parser flags (KVN_PARSER_SECOND). */
typedef uint32_t (*KvnFlagsFn)(void);
/* Optional: called when a document starts / closes with this parser. */
typedef void (*KvnOnFileOpenFn)(FILE_PARSE_DATA* parse);
typedef void (*KvnOnFileCloseFn)(FILE_PARSE_DATA* parse);

/* ------------------------------------------------------------------------ */
/* The twenty functions the program exports.                                 */

#ifdef __cplusplus
extern "C" {
#endif

/* Segments, names, comments, log, collapses. */
uint8_t KvnFileAddCodeSegment(uint32_t id, int64_t address, int64_t offset, int64_t fileSize,
                              int64_t virtualSize);
uint8_t KvnFileAddDataSegment(uint32_t id, int64_t address, int64_t offset, int64_t fileSize,
                              int64_t virtualSize);
uint8_t KvnFileSegmentName(uint32_t id, int64_t address, const char16_t* name);
uint8_t KvnFileCommentline(uint32_t id, int64_t address, const char16_t* text);
uint8_t KvnFileRunCommentline(uint32_t id, const char16_t* text);
uint8_t KvnFileRunCommentOnline(uint32_t id, const char16_t* text);
uint8_t KvnFileLog(uint32_t id, const char16_t* text);
/* collapsed: only the low byte is tested. */
uint8_t KvnFileMakeCollapse(uint32_t id, int64_t address, uint32_t size, uint32_t collapsed);

/* Regions and the run cursor. */
uint8_t KvnFileSetRunAddress(uint32_t id, int64_t address);
uint8_t KvnFileMakeCode(uint32_t id, int64_t address);
uint8_t KvnFileMakeCodes(uint32_t id, int64_t address, uint32_t size);
uint8_t KvnFileMakeDump(uint32_t id, int64_t address, uint32_t size, uint32_t collapsed);
uint8_t KvnFileRunDump(uint32_t id, uint32_t size, uint32_t collapsed);
uint8_t KvnFileMakeWords(uint32_t id, int64_t address, int32_t count);
uint8_t KvnFileRunWords(uint32_t id, int32_t count);
uint8_t KvnFileRunWord(uint32_t id);
uint8_t KvnFileMakeStruct(uint32_t id, int64_t address, const char16_t* name);
uint8_t KvnFileMakeHex(uint32_t id);
uint8_t KvnFileMakeDec(uint32_t id);
uint8_t KvnFileMakePerline(uint32_t id, int32_t count);

/* ------------------------------------------------------------------------ */
/* Extensions: two more functions under the same conventions, exported by    */
/* every program that exports the twenty. A library that uses them does not  */
/* load into a program that lacks them (it is refused at load time).         */

/* Adds name at address as a name of the blank kind (a user's name), under
 * the rules of the name store: a non-empty text of letters, digits and
 * # $ % ( ) - . ? [ ] _ ~ @ whose first character is not a digit; no other
 * name may equal it or be it followed by "." and more (foo and foo.bar
 * exclude each other); the address must not be negative. The address need
 * not lie in a segment. Nothing is logged. 1 when the name was added. */
uint8_t KvnFileAddName(uint32_t id, int64_t address, const char16_t* name);
/* Stores address as the run address, then makes count data elements of
 * elementSize bytes (1, 2, 4 or 8) from it in the run format, as
 * KvnFileMakeWords does for words (elementSize 2 is exactly
 * KvnFileMakeWords): the run address check, the data maker, and on success
 * the run address moves to the end of what was made. An element size other
 * than 1, 2, 4, 8 or a count of 0 or less returns 0 without a message (the
 * run address is stored all the same). */
uint8_t KvnFileMakeData(uint32_t id, int64_t address, uint32_t elementSize, int32_t count);

#ifdef __cplusplus
}
#endif

#endif /* KVN_API_H */
