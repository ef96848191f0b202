/*
 * A parser library that marks a file up with all twenty KvnFile* functions.
 * It expects a file of 0x100 bytes opened at base 0x1000 and writes the
 * result byte of every call, in order, into one log line "results: ..." at
 * the end, so a test reads both the document's lines and every result.
 * Opened as data (code size 0), it only tries a code and a data segment.
 */
#include "kvn_api.h"

static char16_t results[64];
static int count;

static void Note(uint8_t result) {
  if (count < 63) results[count++] = result ? u'1' : u'0';
}

KVN_EXPORT int32_t ApiVersionUsed(void) { return KVN_API_VERSION; }
KVN_EXPORT uint32_t KvnID(void) { return 0x00020000; }
KVN_EXPORT const char16_t* KvnTitle(void) { return u"Twenty"; }

KVN_EXPORT uint8_t IKnowThisFile(FILE_PROBE_DATA* probe) {
  probe->codeSize = 32;
  probe->processor = KVN_PROCESSOR_X86;
  probe->baseAddress = 0x1000;
  return 1;
}

KVN_EXPORT uint8_t ParseFile(FILE_PARSE_DATA* parse) {
  const uint32_t id = parse->documentId;
  count = 0;
  if (parse->codeSize == 0) {
    Note(KvnFileAddCodeSegment(id, 0x1000, 0, 0x80, 0));
    Note(KvnFileAddDataSegment(id, 0x1000, 0, 0x80, 0));
  } else {
    Note(KvnFileLog(0xFFFFFFF0u, u"nobody reads this"));
    Note(KvnFileRunWord(id));                 /* no run address yet */
    Note(KvnFileAddCodeSegment(id, 0x1000, 0, 0x80, 0));
    Note(KvnFileAddDataSegment(id, 0x2000, 0x80, 0x80, 0));
    Note(KvnFileSegmentName(id, 0x1000, u"CODE"));
    Note(KvnFileSegmentName(id, 0x1001, u"bad"));
    Note(KvnFileCommentline(id, 0x9000, u"outside"));
    Note(KvnFileSetRunAddress(id, 0x3000));
    Note(KvnFileSetRunAddress(id, 0x2000));
    Note(KvnFileRunCommentline(id, u"line comment"));
    Note(KvnFileRunCommentOnline(id, u"on-line comment"));
    Note(KvnFileMakePerline(id, 1000));
    Note(KvnFileMakePerline(id, 0));
    Note(KvnFileMakeDec(id));
    Note(KvnFileMakeHex(id));
    Note(KvnFileMakeWords(id, 0x2000, 4));    /* 0x2000..0x2008 */
    Note(KvnFileRunWords(id, 2));             /* 0x2008..0x200C */
    Note(KvnFileRunWord(id));                 /* 0x200C..0x200E */
    Note(KvnFileMakeWords(id, 0x2010, 0));    /* fails, run address 0x2010 */
    Note(KvnFileMakeDump(id, 0x2020, 0x40, 1));
    Note(KvnFileRunDump(id, 0x10, 0));
    Note(KvnFileMakeCode(id, 0x1000));
    Note(KvnFileMakeCodes(id, 0x1010, 0x10));
    Note(KvnFileMakeCollapse(id, 0x1040, 0x10, 1));
    Note(KvnFileMakeCode(id, 0x5000));        /* outside: run address 0x5000 */
    Note(KvnFileMakeStruct(id, 0x2070, u"HDR"));
  }
  results[count] = 0;
  {
    char16_t line[80] = u"results: ";
    int i = 9, j = 0;
    while (results[j] != 0) line[i++] = results[j++];
    line[i] = 0;
    KvnFileLog(id, line);
  }
  return 1;
}
