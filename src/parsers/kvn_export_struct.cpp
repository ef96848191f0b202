// KvnFileMakeStruct: lays a structure of the running parser's structure
// definitions at an address.
//
// The address becomes the run address before anything else; then, under the
// markup lock, the structure is looked up among the definitions of the parser
// that the document's parse runner runs and laid from the run address (its
// steps make their own run address checks and move the run address); the
// definitions add the collapse over what was laid. A parser without
// definitions knows no structure: "Structure %s not found" (an error line).
#include <cstdint>

#include "document/file_document.h"
#include "foundation/strings.h"
#include "kvn_api.h"
#include "parsers/file_parse_thread.h"
#include "parsers/file_parser.h"
#include "platform/lock.h"
#include "parsers/sture_definitions.h"

extern "C" uint8_t KvnFileMakeStruct(uint32_t id, int64_t address, const char16_t* name) {
  try {
    kv::FileDocument* document = kv::FileDocument::FindDocument(id);
    if (document == nullptr) return 0;
    const kv::StringW copy = name != nullptr ? kv::StringW(name) : kv::StringW();
    document->SetRunAddress(address);
    kv::LockGuard markup(document->MarkupLock());
    kv::BFileParser* parser = kv::RunningParser(*document);
    kv::StureDefinitions* structures = parser != nullptr ? parser->Structures() : nullptr;
    if (structures != nullptr) return structures->MakeStructAt(*document, copy.c_str()) ? 1 : 0;
    document->LogError(u"Structure %s not found", copy.c_str());
    return 0;
  } catch (...) {
    return 0;
  }
}
