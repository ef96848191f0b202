// FileParserBinary: the internal parser, "Binary(internal)".
//
// It knows every file: it proposes a data file (code size 0, processor x86)
// whose code size (Data, 16, 32), base address and data order the user may
// choose, and that may be parsed by several documents at once. Parsing adds
// one segment over the whole file at the confirmed base address: code of the
// confirmed code size, or data when that is 0. It has no library; Load is
// never called on it, OnFileOpen/OnFileClose do nothing and it supplies no
// virtual bytes. It is always the last main parser of the list.
#pragma once

#include "parsers/file_parser.h"

namespace kv {

class FileParserBinary final : public BFileParser {
 public:
  static constexpr std::uint32_t kId = 1;
  // Parallel, Data/16/32/64 choosable (raw shellcode and memory dumps are
  // often 64-bit code), base editable, data order chosen by the user.
  static constexpr std::uint32_t kProbeFlags = 0x7F10;

  FileParserBinary();

  bool IKnowThisFile(ProbeRecord& probe) override;
  void OnFileOpen(ParseRecord& record) override;
  bool ParseFile(ParseRecord& record) override;
  void OnFileClose(ParseRecord& record) override;
  std::int32_t ReadVirtual(ParseRecord& record, Address address, std::uint8_t* buffer,
                           std::int32_t count) override;
};

}  // namespace kv
