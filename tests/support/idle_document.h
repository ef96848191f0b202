// The pieces every document fixture of the tests and benchmarks shares: a
// parser that never runs, a parse runner that accepts a run and never reports
// back (the fixture adds the segments itself), a temporary file of chosen
// bytes, the services that give a document the real IA-32 decode engine and
// region table, the open request that starts it, and IdleDocument, which
// holds them all for the test fixtures that derive from it.
//
// The support needs no test framework, so benchmarks link it too (the
// korvane_test_support library); the caller picks the folder of the temporary
// file. A TempFile whose bytes could
// not all be written answers an empty path, so the document fails to start
// and the fixture reports it; the file itself is always removed.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "document/file_document.h"
#include "document/headless_window.h"
#include "document/parse_record.h"
#include "listing/diza.h"

namespace kv::test_support {

// The virtual part of a segment reads as fill.
class IdleParser final : public DocumentParser {
 public:
  explicit IdleParser(std::uint8_t fill = 0) : fill_(fill) {}
  StringW Title() const override { return u"Idle"; }
  bool IsBusy() const override { return false; }
  void OnFileOpen(ParseRecord&) override {}
  bool ParseFile(ParseRecord&) override { return true; }
  void OnFileClose(ParseRecord&) override {}
  void ReleaseFileState(ParseRecord&) override {}
  std::int32_t ReadVirtual(ParseRecord&, Address, std::uint8_t* buffer, std::int32_t count) override {
    std::fill(buffer, buffer + std::max<std::int32_t>(count, 0), fill_);
    return count;
  }

 private:
  std::uint8_t fill_;
};

class IdleRunner final : public ParseRunner {
 public:
  bool RunParser(DocumentParser&, std::int32_t) override { return true; }
  bool Running() const override { return false; }
  ParseOutcome Outcome() const override { return {}; }
};

// A file made from a mkstemp pattern ("<folder>/name-XXXXXX"), written with
// Append and closed before use; removed when the object goes.
class TempFile {
 public:
  explicit TempFile(std::string pattern);
  TempFile(std::string pattern, const std::vector<std::uint8_t>& bytes);
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  ~TempFile();

  // Writes all of size bytes (short writes continue); false once any write
  // failed.
  bool Append(const void* data, std::size_t size);
  void Close();

  bool Ok() const { return ok_; }
  // The file's path, empty when it could not be made or written.
  std::string Path() const { return ok_ ? made_ : std::string(); }

 private:
  std::string made_;
  int fd_ = -1;
  bool ok_ = false;
};

// Services with the idle runner, the IA-32 decode engine and the region
// table; the caller adds references, string scan or find results.
DocumentServices IdleServices();

// Starts document over path as an x86 file of codeSize bits (0: data) with
// the file flags, parsed by parser; base, when given, is the record's base
// address.
bool StartIdleDocument(FileDocument& document, const std::string& path, DocumentParser& parser,
                       std::int32_t codeSize, std::uint32_t flags = 0, std::optional<Address> base = std::nullopt);

// A document over a temporary file of chosen bytes, parsed by the idle
// parser: the common part of the test fixtures. The derived fixture sets its
// services and calls Open in its constructor; segments come from Code and
// Data. The document goes before the window, parser and file it uses.
class IdleDocument {
 public:
  IdleDocument(std::string pattern, const std::vector<std::uint8_t>& bytes, std::uint8_t virtualFill = 0)
      : file_(std::move(pattern), bytes), parser_(virtualFill) {}
  IdleDocument(const IdleDocument&) = delete;
  IdleDocument& operator=(const IdleDocument&) = delete;
  ~IdleDocument() { document_.reset(); }

  bool Started() const { return started_; }
  FileDocument& Doc() { return *document_; }
  DizaTable& Table() { return *DizaTable::Of(*document_); }
  HeadlessWindow& Window() { return window_; }

  // A segment of the record's code size, or a data segment, of size bytes
  // from file offset at start.
  bool Code(Address start, std::int64_t offset, std::int64_t size) {
    return document_->AddSegment(document_->Record()->CodeSize(), start, offset, size, size);
  }
  bool Data(Address start, std::int64_t offset, std::int64_t size) {
    return document_->AddSegment(0, start, offset, size, size);
  }

  // The log lines written since the document started (or since the last
  // call to ForgetLog).
  std::vector<std::string> Log() const;
  void ForgetLog() { logStart_ = document_->GetLog().LineCount(); }

 protected:
  void Open(const DocumentServices& services, std::int32_t codeSize, std::uint32_t flags = 0,
            std::optional<Address> base = std::nullopt);

  TempFile file_;
  IdleParser parser_;
  HeadlessWindow window_;
  std::unique_ptr<FileDocument> document_;
  bool started_ = false;
  std::int32_t logStart_ = 0;
};

}  // namespace kv::test_support
