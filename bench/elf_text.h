// The .text section of a 64-bit ELF file, for benchmarks that run over the
// code of a real system library.
//
// Every header and name is checked against the file size before it is read
// (extents are compared as count <= size - offset, so no field can wrap a
// bound); a file that is not 64-bit ELF, has no .text, or whose .text runs
// past its end gives an empty section (size 0).
#pragma once

#include <elf.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace kv::bench_support {

struct ElfText {
  std::uint64_t address = 0;
  std::uint64_t offset = 0;
  std::uint64_t size = 0;
};

inline std::vector<std::uint8_t> ReadWholeFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

inline ElfText FindElfText(const std::vector<std::uint8_t>& data) {
  const std::uint64_t size = data.size();
  const auto fits = [size](std::uint64_t offset, std::uint64_t count) {
    return offset <= size && count <= size - offset;
  };
  ElfText text;
  if (size < sizeof(Elf64_Ehdr) || std::memcmp(data.data(), ELFMAG, SELFMAG) != 0 ||
      data[EI_CLASS] != ELFCLASS64) {
    return text;
  }
  Elf64_Ehdr header;
  std::memcpy(&header, data.data(), sizeof(header));
  const auto section = [&](std::uint64_t index, Elf64_Shdr* out) {
    if (index >= header.e_shnum) return false;
    const std::uint64_t at = header.e_shoff + index * sizeof(Elf64_Shdr);
    if (at < header.e_shoff || !fits(at, sizeof(Elf64_Shdr))) return false;
    std::memcpy(out, data.data() + at, sizeof(*out));
    return true;
  };
  Elf64_Shdr names;
  if (!section(header.e_shstrndx, &names) || !fits(names.sh_offset, names.sh_size)) return text;
  static constexpr char kName[] = ".text";
  for (std::uint64_t i = 0; i < header.e_shnum; ++i) {
    Elf64_Shdr current;
    if (!section(i, &current) || current.sh_name >= names.sh_size ||
        names.sh_size - current.sh_name < sizeof(kName)) {
      continue;
    }
    if (std::memcmp(data.data() + names.sh_offset + current.sh_name, kName, sizeof(kName)) != 0) continue;
    if (fits(current.sh_offset, current.sh_size)) text = {current.sh_addr, current.sh_offset, current.sh_size};
    break;
  }
  return text;
}

}  // namespace kv::bench_support
