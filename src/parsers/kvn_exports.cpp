// The functions the program exports to parsers (sdk/kvn_api.h), except
// KvnFileMakeStruct (kvn_export_struct.cpp).
//
// Every function finds its document by identifier first and returns 0 at once
// when there is none. Then it works under the document's markup lock, which
// is re-entrant, so a parser may call in again from inside a call (structure
// steps do). Texts are copied before any lock is taken: a parser that passes
// a bad pointer faults inside our frame, and the fault guard of the parse run
// abandons that frame, which must therefore hold no lock. No C++ exception
// leaves these functions: the callers are C code.
//
// The run cursor (run address, run format) lives in the document. The Make
// functions store their address as the run address before any check; the
// makers at the run address (listing/maker_run.h) check it, run the maker and
// move the run address to the maker's end. The Run functions start at the
// current run address.
// These symbols are pulled into every program that links the core and are
// exported from its executable (src/parsers/CMakeLists.txt), so a parser
// library resolves them at load time.
#include <algorithm>
#include <cstdint>

#include "document/file_document.h"
#include "foundation/strings.h"
#include "kvn_api.h"
#include "listing/maker_run.h"
#include "platform/lock.h"

namespace kv {

namespace {

StringW CopyText(const char16_t* text) { return text != nullptr ? StringW(text) : StringW(); }

// Runs body, turning an escaping C++ exception (an allocation failure) into
// the result 0.
template <typename Body>
std::uint8_t Safely(Body&& body) noexcept {
  try {
    return body() ? 1 : 0;
  } catch (...) {
    return 0;
  }
}

}  // namespace

}  // namespace kv

using kv::CopyText;
using kv::FileDocument;
using kv::LockGuard;
using kv::Safely;
using kv::StringW;

extern "C" {

uint8_t KvnFileAddCodeSegment(uint32_t id, int64_t address, int64_t offset, int64_t fileSize,
                              int64_t virtualSize) {
  return Safely([&] {
    FileDocument* document = FileDocument::FindDocument(id);
    if (document == nullptr) return false;
    const kv::ParseRecord* record = document->Record();
    const std::int32_t codeSize = record != nullptr ? record->CodeSize() : 0;
    if (codeSize == 0) {
      LockGuard markup(document->MarkupLock());
      document->LogError(u"Illegal code segment %s for data file", document->TextOf(address).Text());
      return false;
    }
    return document->AddSegment(codeSize, address, offset, fileSize, virtualSize);
  });
}

uint8_t KvnFileAddDataSegment(uint32_t id, int64_t address, int64_t offset, int64_t fileSize,
                              int64_t virtualSize) {
  return Safely([&] {
    FileDocument* document = FileDocument::FindDocument(id);
    if (document == nullptr) return false;
    return document->AddSegment(0, address, offset, fileSize, virtualSize);
  });
}

uint8_t KvnFileSegmentName(uint32_t id, int64_t address, const char16_t* name) {
  return Safely([&] {
    FileDocument* document = FileDocument::FindDocument(id);
    if (document == nullptr) return false;
    const StringW text = CopyText(name);
    return document->SetSegmentName(address, text.c_str());
  });
}

uint8_t KvnFileCommentline(uint32_t id, int64_t address, const char16_t* text) {
  return Safely([&] {
    FileDocument* document = FileDocument::FindDocument(id);
    if (document == nullptr) return false;
    const StringW copy = CopyText(text);
    LockGuard markup(document->MarkupLock());
    document->LineComments().SetComment(address, copy.c_str());
    return true;
  });
}

uint8_t KvnFileRunCommentline(uint32_t id, const char16_t* text) {
  return Safely([&] {
    FileDocument* document = FileDocument::FindDocument(id);
    if (document == nullptr) return false;
    const StringW copy = CopyText(text);
    LockGuard markup(document->MarkupLock());
    const kv::Address run = document->RunAddress();
    if (!document->CheckAddress(run)) return false;
    document->LineComments().SetComment(run, copy.c_str());
    return true;
  });
}

uint8_t KvnFileRunCommentOnline(uint32_t id, const char16_t* text) {
  return Safely([&] {
    FileDocument* document = FileDocument::FindDocument(id);
    if (document == nullptr) return false;
    const StringW copy = CopyText(text);
    LockGuard markup(document->MarkupLock());
    const kv::Address run = document->RunAddress();
    if (!document->CheckAddress(run)) return false;
    document->OnlineComments().SetComment(run, copy.c_str());
    return true;
  });
}

uint8_t KvnFileLog(uint32_t id, const char16_t* text) {
  return Safely([&] {
    FileDocument* document = FileDocument::FindDocument(id);
    if (document == nullptr) return false;
    const StringW copy = CopyText(text);
    document->Log(u"%s", copy.c_str());
    return true;
  });
}

uint8_t KvnFileMakeCollapse(uint32_t id, int64_t address, uint32_t size, uint32_t collapsed) {
  return Safely([&] {
    FileDocument* document = FileDocument::FindDocument(id);
    if (document == nullptr) return false;
    return document->AddCollapse(address, size, (collapsed & 0xFF) != 0);
  });
}

uint8_t KvnFileSetRunAddress(uint32_t id, int64_t address) {
  return Safely([&] {
    FileDocument* document = FileDocument::FindDocument(id);
    if (document == nullptr) return false;
    LockGuard markup(document->MarkupLock());
    if (!document->CheckAddress(address)) return false;
    document->SetRunAddress(address);
    return true;
  });
}

uint8_t KvnFileMakeCode(uint32_t id, int64_t address) {
  return Safely([&] {
    FileDocument* document = FileDocument::FindDocument(id);
    if (document == nullptr) return false;
    document->SetRunAddress(address);
    return kv::MakeCodeAtRun(*document, -1);
  });
}

uint8_t KvnFileMakeCodes(uint32_t id, int64_t address, uint32_t size) {
  return Safely([&] {
    FileDocument* document = FileDocument::FindDocument(id);
    if (document == nullptr) return false;
    document->SetRunAddress(address);
    return kv::MakeCodeAtRun(*document, size);
  });
}

uint8_t KvnFileMakeDump(uint32_t id, int64_t address, uint32_t size, uint32_t collapsed) {
  return Safely([&] {
    FileDocument* document = FileDocument::FindDocument(id);
    if (document == nullptr) return false;
    document->SetRunAddress(address);
    return kv::MakeDumpAtRun(*document, size, (collapsed & 0xFF) != 0);
  });
}

uint8_t KvnFileRunDump(uint32_t id, uint32_t size, uint32_t collapsed) {
  return Safely([&] {
    FileDocument* document = FileDocument::FindDocument(id);
    if (document == nullptr) return false;
    return kv::MakeDumpAtRun(*document, size, (collapsed & 0xFF) != 0);
  });
}

uint8_t KvnFileMakeWords(uint32_t id, int64_t address, int32_t count) {
  return Safely([&] {
    FileDocument* document = FileDocument::FindDocument(id);
    if (document == nullptr) return false;
    document->SetRunAddress(address);
    return kv::MakeWordsAtRun(*document, count);
  });
}

uint8_t KvnFileRunWords(uint32_t id, int32_t count) {
  return Safely([&] {
    FileDocument* document = FileDocument::FindDocument(id);
    if (document == nullptr) return false;
    return kv::MakeWordsAtRun(*document, count);
  });
}

uint8_t KvnFileRunWord(uint32_t id) { return KvnFileRunWords(id, 1); }

uint8_t KvnFileMakeHex(uint32_t id) {
  return Safely([&] {
    FileDocument* document = FileDocument::FindDocument(id);
    if (document == nullptr) return false;
    LockGuard markup(document->MarkupLock());
    document->SetRunFormat((document->RunFormat() | kv::kRunFormatExplicit) & ~kv::kRunFormatDecimal);
    return true;
  });
}

uint8_t KvnFileMakeDec(uint32_t id) {
  return Safely([&] {
    FileDocument* document = FileDocument::FindDocument(id);
    if (document == nullptr) return false;
    LockGuard markup(document->MarkupLock());
    document->SetRunFormat(document->RunFormat() | kv::kRunFormatExplicit | kv::kRunFormatDecimal);
    return true;
  });
}

uint8_t KvnFileMakePerline(uint32_t id, int32_t count) {
  return Safely([&] {
    FileDocument* document = FileDocument::FindDocument(id);
    if (document == nullptr || count <= 0) return false;
    LockGuard markup(document->MarkupLock());
    const std::uint32_t perLine = static_cast<std::uint32_t>(std::min<std::int32_t>(count, 255));
    document->SetRunFormat((document->RunFormat() & ~kv::kRunFormatPerLine) | perLine);
    return true;
  });
}

}  // extern "C"
