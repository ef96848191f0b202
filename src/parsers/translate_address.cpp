/*
 * Looks a typed value up as an address in three ways: as it is, through the main parser, then as
 * an offset from the parse record's base. The markup lock is held throughout, the final log call
 * included.
 */
#include "parsers/translate_address.h"

#include "document/file_document.h"
#include "parsers/file_parser.h"
#include "platform/lock.h"

namespace kv {

Address TranslateAddress(FileDocument& document, std::int64_t value) {
  LockGuard markup(document.MarkupLock());
  if (document.FindSegment(value) != nullptr) return value;
  ParseRecord* record = document.Record();
  if (record != nullptr) {
    auto* parser = dynamic_cast<BFileParser*>(document.MainParser());
    const Address translated = parser != nullptr ? parser->TranslateAddress(*record, value) : value;
    // When the parser changes the value, only its result is tried. The base offset is used only
    // when the value came back unchanged, which includes the case where the main parser is not a
    // BFileParser.
    if (translated != value) {
      if (document.FindSegment(translated) != nullptr) return translated;
    } else {
      Address fromBase = kNoAddress;
      // A sum that overflows skips the lookup and falls through to the log.
      if (!__builtin_add_overflow(record->BaseAddress(), value, &fromBase) &&
          document.FindSegment(fromBase) != nullptr) {
        return fromBase;
      }
    }
  }
  document.Log(u"Address %s not found", document.TextOf(value).Text());
  return kNoAddress;
}

}  // namespace kv
