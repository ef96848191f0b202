/*
 * Implements BFileIO over its MappedFile content. Open keeps the content's error code on failure
 * and 0 on success, and Read copies only from inside the content. ErrorText prefers the content's
 * own message and falls back to the system text.
 */
#include "document/file_io.h"

#include "foundation/path_text.h"
#include "platform/error_text.h"

namespace kv {

bool BFileIO::Open() {
  const bool opened = content_.Open(TextToPath(fileName_));
  lastError_ = opened ? 0 : content_.LastError();
  return opened;
}

std::int64_t BFileIO::Read(std::int64_t offset, void* buffer, std::int64_t count) const {
  if (offset < 0 || count <= 0 || offset >= content_.Size()) return 0;
  const std::int64_t copied = content_.ReadSome(offset, buffer, count);
  return copied > 0 ? copied : 0;
}

StringW BFileIO::ErrorText() const {
  if (!content_.ErrorText().empty()) return StringW::FromUtf8(content_.ErrorText());
  if (lastError_ != 0) return StringW::FromUtf8(SystemErrorText(lastError_));
  return {};
}

}  // namespace kv
