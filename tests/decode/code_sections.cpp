// ELF and PE section tables, read with every field bounds-checked.
#include "code_sections.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace kv::decode_test {
namespace {

// Little-endian field reads that answer 0 outside the file; callers check
// the extent of every structure before they read its fields, so a 0 here
// only ever stands for a real 0.
class Bytes {
 public:
  // Holds a reference, so the vector must outlive the Bytes; ParseCodeSections keeps both within
  // one call.
  explicit Bytes(const std::vector<std::uint8_t>& file) : file_(file) {}
  std::uint64_t size() const { return file_.size(); }
  // Compares count with the room left instead of adding, so offset + count cannot overflow; with
  // 100 bytes, offset 96 takes count 4 but not 5.
  bool Has(std::uint64_t offset, std::uint64_t count) const {
    return offset <= file_.size() && count <= file_.size() - offset;
  }
  std::uint64_t Read(std::uint64_t offset, int width) const {
    if (!Has(offset, static_cast<std::uint64_t>(width))) return 0;
    std::uint64_t value = 0;
    // Builds the value from the highest byte down: bytes 34 12 at width 2 give 0x1234.
    for (int i = width - 1; i >= 0; --i) value = (value << 8) | file_[offset + static_cast<std::uint64_t>(i)];
    return value;
  }
  // Narrowing is exact because Read combines no more than width bytes.
  std::uint16_t U16(std::uint64_t offset) const { return static_cast<std::uint16_t>(Read(offset, 2)); }
  std::uint32_t U32(std::uint64_t offset) const { return static_cast<std::uint32_t>(Read(offset, 4)); }
  std::uint64_t U64(std::uint64_t offset) const { return Read(offset, 8); }
  // A zero-terminated name of at most limit characters.
  std::string Name(std::uint64_t offset, std::uint64_t limit) const {
    std::string name;
    // Also stops at the end of the file, so a name running past it comes back cut short.
    for (std::uint64_t i = 0; i < limit && Has(offset + i, 1) && file_[offset + i] != 0; ++i) {
      name.push_back(static_cast<char>(file_[offset + i]));
    }
    return name;
  }
  // The bytes of [offset, offset + count), cut at the end of the file.
  std::vector<std::uint8_t> Slice(std::uint64_t offset, std::uint64_t count) const {
    if (offset >= file_.size()) return {};
    // With 100 bytes, offset 90 and count 20 give bytes 90 to 99.
    const std::uint64_t end = offset + std::min<std::uint64_t>(count, file_.size() - offset);
    return std::vector<std::uint8_t>(file_.begin() + static_cast<std::ptrdiff_t>(offset),
                                     file_.begin() + static_cast<std::ptrdiff_t>(end));
  }

 private:
  const std::vector<std::uint8_t>& file_;
};

// The section type that has no bytes in the file, and the flag bit of executable sections, as the
// ELF format defines them.
constexpr std::uint32_t kShtNobits = 8;
constexpr std::uint64_t kShfExecinstr = 4;
// Machine values of the two x86 kinds; any other machine is refused below.
constexpr std::uint16_t kElfMachine386 = 3;
constexpr std::uint16_t kElfMachineX8664 = 62;

CodeSections ParseElf(const Bytes& file) {
  CodeSections out;
  // Byte 4 gives the class, 1 for 32-bit and 2 for 64-bit fields, and byte 5 the byte order; only
  // little-endian is accepted since Bytes reads that order.
  const int elf_class = static_cast<int>(file.Read(4, 1));
  if (elf_class != 1 && elf_class != 2) return {{}, "ELF class is neither 32 nor 64 bits"};
  if (file.Read(5, 1) != 1) return {{}, "ELF file is not little-endian"};
  const bool wide = elf_class == 2;
  // The file header is 64 bytes in the 64-bit class and 52 in the 32-bit one; its fields are
  // trusted only after this check.
  if (!file.Has(0, wide ? 64 : 52)) return {{}, "ELF header is cut short"};
  const std::uint16_t machine = file.U16(18);
  int mode = 0;
  if (machine == kElfMachine386) mode = 32;
  if (machine == kElfMachineX8664) mode = 64;
  if (mode == 0) return {{}, "ELF machine is not x86"};
  // Offset of the section header table, its entry size, entry count and the index of the header
  // holding section names, each at its position for the class.
  const std::uint64_t table = wide ? file.U64(40) : file.U32(32);
  const std::uint16_t entry_size = file.U16(wide ? 58 : 46);
  const std::uint16_t count = file.U16(wide ? 60 : 48);
  const std::uint16_t names_index = file.U16(wide ? 62 : 50);
  // Full section header size of each class; larger entries are allowed and their extra bytes are
  // skipped.
  const std::uint16_t needed = wide ? 64 : 40;
  if (count == 0) return {{}, "ELF file has no section headers"};
  if (entry_size < needed) return {{}, "ELF section header size is too small"};
  // entry_size times count is at most 65535 squared, so the product cannot overflow before the
  // check.
  if (!file.Has(table, static_cast<std::uint64_t>(entry_size) * count)) {
    return {{}, "ELF section headers lie outside the file"};
  }
  auto header = [&](std::uint16_t index) { return table + static_cast<std::uint64_t>(index) * entry_size; };
  auto offset_of = [&](std::uint64_t h) { return wide ? file.U64(h + 24) : file.U32(h + 16); };
  auto size_of = [&](std::uint64_t h) { return wide ? file.U64(h + 32) : file.U32(h + 20); };
  std::uint64_t names = 0, names_size = 0;
  // An index out of range leaves the name table empty, so sections stay unnamed.
  if (names_index < count) {
    names = offset_of(header(names_index));
    names_size = size_of(header(names_index));
    // A name table reaching outside the file is dropped the same way.
    if (!file.Has(names, names_size)) names_size = 0;
  }
  for (std::uint16_t i = 0; i < count; ++i) {
    const std::uint64_t h = header(i);
    const std::uint64_t flags = wide ? file.U64(h + 8) : file.U32(h + 8);
    // Skips sections without file bytes and any section not flagged executable.
    if (file.U32(h + 4) == kShtNobits || (flags & kShfExecinstr) == 0) continue;
    CodeSection section;
    const std::uint32_t name = file.U32(h);
    // The limit keeps the name inside the table: a name at offset 10 of a 16-byte table reads at
    // most 6 characters.
    if (name < names_size) section.name = file.Name(names + name, names_size - name);
    section.mode = mode;
    section.fileOffset = offset_of(h);
    section.bytes = file.Slice(section.fileOffset, size_of(h));
    // Sections of size 0 or with an offset past the end yield no bytes and are left out.
    if (!section.bytes.empty()) out.sections.push_back(std::move(section));
  }
  return out;
}

constexpr std::uint16_t kPeMachine386 = 0x14C;
constexpr std::uint16_t kPeMachineAmd64 = 0x8664;
// Section flags for code content and for executable memory; either one marks a section as code.
constexpr std::uint32_t kScnCntCode = 0x20;
constexpr std::uint32_t kScnMemExecute = 0x20000000;

CodeSections ParsePe(const Bytes& file) {
  CodeSections out;
  // The DOS header holds the offset of the PE header at 0x3C; a file too short reads 0 there and
  // fails the check below.
  const std::uint64_t pe = file.U32(0x3C);
  if (!file.Has(0, 0x40) || !file.Has(pe, 24) || file.U32(pe) != 0x00004550) {
    return {{}, "no PE signature where the DOS header points"};
  }
  const std::uint16_t machine = file.U16(pe + 4);
  int mode = 0;
  if (machine == kPeMachine386) mode = 32;
  if (machine == kPeMachineAmd64) mode = 64;
  if (mode == 0) return {{}, "PE machine is not x86"};
  const std::uint16_t count = file.U16(pe + 6);
  // The section table follows the 4-byte signature, the 20-byte file header and the optional
  // header, whose size is read at pe + 20.
  const std::uint64_t table = pe + 24 + file.U16(pe + 20);
  // Each section header takes 40 bytes; count times 40 stays far below any overflow.
  if (!file.Has(table, static_cast<std::uint64_t>(count) * 40)) return {{}, "PE section table lies outside the file"};
  for (std::uint16_t i = 0; i < count; ++i) {
    const std::uint64_t h = table + static_cast<std::uint64_t>(i) * 40;
    if ((file.U32(h + 36) & (kScnCntCode | kScnMemExecute)) == 0) continue;
    const std::uint32_t virtual_size = file.U32(h + 8);
    std::uint64_t size = file.U32(h + 16);
    // The raw data is padded to the file alignment; the padding is not code.
    if (virtual_size != 0) size = std::min<std::uint64_t>(size, virtual_size);
    CodeSection section;
    // The 8-byte name field has no terminator when full, hence the limit of 8.
    section.name = file.Name(h, 8);
    section.mode = mode;
    // The file offset of the section's raw data.
    section.fileOffset = file.U32(h + 20);
    section.bytes = file.Slice(section.fileOffset, size);
    if (!section.bytes.empty()) out.sections.push_back(std::move(section));
  }
  return out;
}

}  // namespace

CodeSections ParseCodeSections(const std::vector<std::uint8_t>& file) {
  const Bytes bytes(file);
  // ELF is tried first from its four-byte magic, then the two-byte DOS signature leads to PE; a
  // file shorter than either check gets the error below.
  if (bytes.Has(0, 4) && bytes.U32(0) == 0x464C457F) return ParseElf(bytes);
  if (bytes.Has(0, 2) && bytes.U16(0) == 0x5A4D) return ParsePe(bytes);
  return {{}, "neither an ELF nor a PE file"};
}

CodeSections ReadCodeSections(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {{}, "cannot open " + path};
  // Reads the whole file at once; the extra parentheses keep the declaration from parsing as a
  // function.
  std::vector<std::uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // bad() signals a read error, while reaching the end of the file alone is not one.
  if (in.bad()) return {{}, "cannot read " + path};
  return ParseCodeSections(file);
}

}  // namespace kv::decode_test
