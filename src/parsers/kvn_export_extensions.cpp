// The two functions that extend the exported interface (sdk/kvn_api.h):
// KvnFileAddName and KvnFileMakeData, under the rules of the twenty: the
// document is found by identifier first (none: 0 at once, nothing logged),
// texts are copied before any lock is taken, the work runs under the markup
// lock, and no C++ exception leaves a function (the callers are C code).
//
// KvnFileAddName adds a name of the blank kind with the name store's own
// rules and logs nothing: a parser that names thousands of symbols decides
// itself what a refused name is worth. KvnFileMakeData stores the run
// address before anything else, as the Make functions do, and then makes the
// elements with MakeDataAtRun (which hands words to the word maker at the
// run, so elementSize 2 is KvnFileMakeWords).
#include <cstdint>

#include "document/file_document.h"
#include "document/global_name.h"
#include "foundation/strings.h"
#include "kvn_api.h"
#include "parsers/make_data_at_run.h"
#include "platform/lock.h"

extern "C" uint8_t KvnFileAddName(uint32_t id, int64_t address, const char16_t* name) {
  try {
    kv::FileDocument* document = kv::FileDocument::FindDocument(id);
    if (document == nullptr) return 0;
    const kv::StringW copy = name != nullptr ? kv::StringW(name) : kv::StringW();
    kv::LockGuard markup(document->MarkupLock());
    return document->Names().AddName(address, copy.c_str(), kv::kNameKindUser) ? 1 : 0;
  } catch (...) {
    return 0;
  }
}

extern "C" uint8_t KvnFileMakeData(uint32_t id, int64_t address, uint32_t elementSize, int32_t count) {
  try {
    kv::FileDocument* document = kv::FileDocument::FindDocument(id);
    if (document == nullptr) return 0;
    document->SetRunAddress(address);
    return kv::MakeDataAtRun(*document, elementSize, count) ? 1 : 0;
  } catch (...) {
    return 0;
  }
}
