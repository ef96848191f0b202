/*
 * A parser library for the tests, built in several variants from this one
 * file (tests/parsers/CMakeLists.txt sets the macros):
 *   PLUGIN_VERSION n     ApiVersionUsed returns n (no export without it)
 *   PLUGIN_ID n          KvnID returns n
 *   PLUGIN_TITLE "t"     KvnTitle returns t
 *   PLUGIN_FLAGS n       KvnFlags returns n
 *   PLUGIN_OPEN_CLOSE    OnFileOpen/OnFileClose log into the document
 *   PLUGIN_NO_IKNOW, PLUGIN_NO_PARSE   leave out a required export
 *   PLUGIN_PROCESSOR n, PLUGIN_CODESIZE n   the proposal of IKnowThisFile
 *   PLUGIN_REFUSE        IKnowThisFile answers 0
 *   PLUGIN_RESULT n      ParseFile returns n (after adding a data segment
 *                        over the file unless PLUGIN_NO_SEGMENT)
 *   PLUGIN_CRASH         ParseFile writes through a null pointer
 *   PLUGIN_DIVIDE        ParseFile divides by zero
 *   PLUGIN_MISSING_IMPORT  imports a function the program does not export
 *   PLUGIN_BAD_TITLE     KvnTitle returns a pointer to unmapped memory
 *   PLUGIN_WAIT          ParseFile waits until the test sets plugin_release
 *   PLUGIN_IKNOW_CRASH   IKnowThisFile writes through a null pointer
 */
#include "kvn_api.h"

#ifndef PLUGIN_PROCESSOR
#define PLUGIN_PROCESSOR KVN_PROCESSOR_X86
#endif
#ifndef PLUGIN_CODESIZE
#define PLUGIN_CODESIZE 32
#endif
#ifndef PLUGIN_RESULT
#define PLUGIN_RESULT 1
#endif

#ifdef PLUGIN_VERSION
KVN_EXPORT int32_t ApiVersionUsed(void) { return PLUGIN_VERSION; }
#endif
#ifdef PLUGIN_ID
KVN_EXPORT uint32_t KvnID(void) { return PLUGIN_ID; }
#endif
#ifdef PLUGIN_TITLE
KVN_EXPORT const char16_t* KvnTitle(void) { return u"" PLUGIN_TITLE; }
#endif
#ifdef PLUGIN_BAD_TITLE
KVN_EXPORT const char16_t* KvnTitle(void) { return (const char16_t*)16; }
#endif
#ifdef PLUGIN_WAIT
#include <time.h>
KVN_EXPORT volatile int plugin_release;
#endif
#ifdef PLUGIN_FLAGS
KVN_EXPORT uint32_t KvnFlags(void) { return PLUGIN_FLAGS; }
#endif

#ifdef PLUGIN_MISSING_IMPORT
uint8_t KvnFileNoSuchFunction(uint32_t id);
#endif

#ifdef PLUGIN_OPEN_CLOSE
/* The identifier is 0 during the main parser's OnFileOpen: the line then
 * goes nowhere, which the tests see. */
KVN_EXPORT void OnFileOpen(FILE_PARSE_DATA* parse) { KvnFileLog(parse->documentId, u"plugin OnFileOpen"); }
KVN_EXPORT void OnFileClose(FILE_PARSE_DATA* parse) { KvnFileLog(parse->documentId, u"plugin OnFileClose"); }
#endif

#ifndef PLUGIN_NO_IKNOW
KVN_EXPORT uint8_t IKnowThisFile(FILE_PROBE_DATA* probe) {
#if defined(PLUGIN_REFUSE)
  (void)probe;
  return 0;
#elif defined(PLUGIN_IKNOW_CRASH)
  volatile FILE_PROBE_DATA* volatile nowhere = 0;
  nowhere->codeSize = probe->codeSize;
  return 1;
#else
  probe->codeSize = PLUGIN_CODESIZE;
  probe->processor = PLUGIN_PROCESSOR;
  probe->baseAddress = 0x400000;
  probe->fileFlags = KVN_FILE_CHOOSE_32 | KVN_FILE_EDIT_BASE | KVN_FILE_SCAN_REFERS;
  return 1;
#endif
}
#endif

#ifndef PLUGIN_NO_PARSE
#if defined(PLUGIN_DIVIDE)
/* Kept out of the optimizer's reach so that the division happens. */
volatile int32_t plugin_divisor = 0;
#endif

KVN_EXPORT uint8_t ParseFile(FILE_PARSE_DATA* parse) {
  (void)parse;
#ifdef PLUGIN_MISSING_IMPORT
  KvnFileNoSuchFunction(parse->documentId);
#endif
#ifndef PLUGIN_NO_SEGMENT
  /* The file's size is not in the record: one data segment of 16 bytes. */
  KvnFileAddDataSegment(parse->documentId, parse->baseAddress, 0, 16, 0);
#endif
#ifdef PLUGIN_WAIT
  while (!plugin_release) {
    struct timespec pause = {0, 1000000};
    nanosleep(&pause, 0);
  }
#endif
#if defined(PLUGIN_CRASH)
  {
    volatile int32_t* volatile target = 0;
    *target = 1;
  }
#elif defined(PLUGIN_DIVIDE)
  {
    volatile int32_t dividend = 1;
    KvnFileLog(parse->documentId, u"before the division");
    dividend = dividend / plugin_divisor;
  }
#endif
  return PLUGIN_RESULT;
}
#endif
