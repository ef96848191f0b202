// The code sections of an ELF or PE file, for tests that decode real code.
//
// ReadCodeSections reads a whole file and returns the bytes of every section
// that holds code: ELF sections with SHF_EXECINSTR that occupy file bytes,
// PE sections marked as code or executable. The code size (32 or 64 bits)
// follows the file's machine field; files of other machines, other formats
// or with headers that do not fit the file give no sections and a reason.
// Every header field is checked against the file size before it is used
// (offsets and sizes are added in 64 bits, so no field can wrap a bound);
// a section that runs past the end of the file is cut at the end.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kv::decode_test {

struct CodeSection {
  std::string name;
  int mode = 0;                   // 32 or 64
  std::uint64_t fileOffset = 0;   // where the bytes start in the file
  std::vector<std::uint8_t> bytes;
};

struct CodeSections {
  std::vector<CodeSection> sections;
  std::string error;  // empty when the file was understood
};

// Parses the bytes of a whole file.
CodeSections ParseCodeSections(const std::vector<std::uint8_t>& file);

// Reads path and parses it; a file that cannot be read gives its reason.
CodeSections ReadCodeSections(const std::string& path);

}  // namespace kv::decode_test
