/*
 * Implements the parser that accepts any file as x86 data and, when parsing, covers the whole file
 * with one segment at the confirmed base address; its open, close and virtual-read hooks do
 * nothing.
 */
#include "parsers/file_parser_binary.h"

#include "document/file_document.h"

namespace kv {

FileParserBinary::FileParserBinary() {
  title_ = u"Binary(internal)";
  id_ = kId;
  flags_ = 0;
}

bool FileParserBinary::IKnowThisFile(ProbeRecord& probe) {
  probe.SetCodeSize(0);
  // Processor x86 lets ProbeFile keep this offer even though the code size is 0.
  probe.SetProcessor(kProcessorX86);
  probe.SetFlags(kProbeFlags);
  return true;
}

void FileParserBinary::OnFileOpen(ParseRecord& record) { (void)record; }

bool FileParserBinary::ParseFile(ParseRecord& record) {
  FileDocument* document = FileDocument::FindDocument(record.DocumentId());
  if (document == nullptr) return false;
  // The segment's own messages and error count tell the parse run how it went.
  (void)document->AddSegment(record.CodeSize(), record.BaseAddress(), 0, document->FileSize(), 0);
  // Succeeds whenever the document exists, whatever AddSegment answered.
  return true;
}

void FileParserBinary::OnFileClose(ParseRecord& record) { (void)record; }

std::int32_t FileParserBinary::ReadVirtual(ParseRecord& record, Address address, std::uint8_t* buffer,
                                           std::int32_t count) {
  (void)record;
  (void)address;
  (void)buffer;
  (void)count;
  return 0;
}

}  // namespace kv
