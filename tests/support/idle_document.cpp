/*
 * Gives test documents a real backing file and a start that never parses. TempFile creates a file
 * from a mkstemp pattern, writes bytes through Append and unlinks the file on destruction.
 * IdleServices and StartIdleDocument build a document whose runner does nothing and whose record
 * is x86. IdleDocument::Open combines these and notes where the log stood, so that Log returns
 * only the lines written afterwards.
 */
#include "support/idle_document.h"

#include <unistd.h>

#include "decode/decode_engine_ia32.h"

namespace kv::test_support {

TempFile::TempFile(std::string pattern) : made_(std::move(pattern)) {
  // mkstemp rewrites the XXXXXX in made_ in place, so made_ becomes the real path. On failure
  // made_ is cleared, so the destructor unlinks nothing.
  fd_ = mkstemp(made_.data());
  if (fd_ < 0) made_.clear();
  ok_ = fd_ >= 0;
}

TempFile::TempFile(std::string pattern, const std::vector<std::uint8_t>& bytes) : TempFile(std::move(pattern)) {
  Append(bytes.data(), bytes.size());
  Close();
}

TempFile::~TempFile() {
  Close();
  // The file is removed even after a failed write, because made_ is cleared only when creation
  // failed.
  if (!made_.empty()) unlink(made_.c_str());
}

bool TempFile::Append(const void* data, std::size_t size) {
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  std::size_t done = 0;
  while (ok_ && done < size) {
    const ssize_t n = write(fd_, bytes + done, size - done);
    // A zero or negative write ends the loop and leaves ok_ false for good, so later Appends write
    // nothing and Path answers empty.
    if (n <= 0) ok_ = false;
    else done += static_cast<std::size_t>(n);
  }
  return ok_;
}

void TempFile::Close() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

DocumentServices IdleServices() {
  DocumentServices services;
  services.makeParseRunner = [](FileDocument&) { return std::make_unique<IdleRunner>(); };
  services.makeDecoder = [](FileDocument& d, std::int32_t bits) { return std::make_unique<DecodeEngineIa32>(&d, bits); };
  services.makeRegions = [](FileDocument& d) { return DizaTable::Make(d); };
  return services;
}

bool StartIdleDocument(FileDocument& document, const std::string& path, DocumentParser& parser,
                       std::int32_t codeSize, std::uint32_t flags, std::optional<Address> base) {
  OpenRequest request;
  request.record = std::make_unique<ParseRecord>(StringW::FromUtf8(path));
  request.record->SetCodeSize(static_cast<std::uint16_t>(codeSize));
  request.record->SetProcessor(kProcessorX86);
  request.record->SetFlags(flags);
  if (base.has_value()) request.record->SetBaseAddress(*base);
  request.mainParser = &parser;
  return document.Start(request);
}

std::vector<std::string> IdleDocument::Log() const {
  std::vector<std::string> lines;
  const std::vector<LogLine> all = document_->GetLog().Lines();
  for (std::size_t i = static_cast<std::size_t>(logStart_); i < all.size(); ++i) lines.push_back(all[i].text.ToUtf8());
  return lines;
}

void IdleDocument::Open(const DocumentServices& services, std::int32_t codeSize, std::uint32_t flags,
                        std::optional<Address> base) {
  document_ = FileDocument::Create(&window_, services);
  started_ = StartIdleDocument(*document_, file_.Path(), parser_, codeSize, flags, base);
  // The log count is read after Start, so lines logged while starting are left out of Log.
  logStart_ = document_->GetLog().LineCount();
}

}  // namespace kv::test_support
