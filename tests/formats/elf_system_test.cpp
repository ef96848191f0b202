// The system's own x86-64 shared libraries through korvane-cli: a fixed
// sample of them (every n-th in path order, with the C and C++ libraries)
// opens with the ELF parser, without an error line or a parser complaint,
// and with its .text section as a 64-bit code segment. bench/elf_sweep.sh
// runs the same check over all of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "elf_test_support.h"

namespace kv::elf_test {
namespace {

constexpr std::uintmax_t kLargest = 16u << 20;  // larger ones are left to the sweep
constexpr std::size_t kSampleSize = 16;

bool IsX8664SharedObject(const std::filesystem::path& path) {
  const std::vector<unsigned char> bytes = [&] {
    std::ifstream file(path, std::ios::binary);
    std::vector<unsigned char> head(20);
    file.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<std::size_t>(file.gcount()));
    return head;
  }();
  return bytes.size() == 20 && bytes[0] == 0x7F && bytes[1] == 'E' && bytes[2] == 'L' && bytes[3] == 'F' &&
         bytes[4] == 2 && bytes[5] == 1 && LittleEndian(bytes, 16, 2) == 3 && LittleEndian(bytes, 18, 2) == 62;
}

std::vector<std::string> SampleOfLibraries() {
  std::set<std::string> all;
  for (const char* folder : {"/usr/lib/x86_64-linux-gnu", "/lib/x86_64-linux-gnu"}) {
    std::error_code code;
    for (const auto& entry : std::filesystem::directory_iterator(folder, code)) {
      const std::string name = entry.path().filename().string();
      if (name.find(".so") == std::string::npos) continue;
      const std::filesystem::path real = std::filesystem::canonical(entry.path(), code);
      if (code || !std::filesystem::is_regular_file(real, code)) continue;
      if (std::filesystem::file_size(real, code) > kLargest || !IsX8664SharedObject(real)) continue;
      all.insert(real.string());
    }
  }
  std::vector<std::string> sample;
  const std::vector<std::string> sorted(all.begin(), all.end());
  const std::size_t step = std::max<std::size_t>(1, sorted.size() / kSampleSize);
  for (std::size_t i = 0; i < sorted.size(); i += step) sample.push_back(sorted[i]);
  for (const std::string& name : sorted) {
    const std::string file = std::filesystem::path(name).filename().string();
    if (file.starts_with("libc.so.") || file.starts_with("libstdc++.so.")) sample.push_back(name);
  }
  return sample;
}

TEST(ElfSystemLibraries, ASampleOpensCleanlyWithItsTextAsCode) {
  TempFolder folder;
  Cli cli(folder);
  const std::vector<std::string> sample = SampleOfLibraries();
  ASSERT_GE(sample.size(), 4u) << "too few x86-64 shared libraries on this system";
  for (const std::string& library : sample) {
    SCOPED_TRACE(library);
    const std::vector<std::string> options{"--no-refs", "--strings", ""};
    const RunResult log = cli.Raw({"log", library, "--no-refs", "--strings", ""});
    EXPECT_EQ(log.status, 0) << log.err;
    EXPECT_NE(log.out.find("Main parser: 'ELF'"), std::string::npos) << log.out;
    EXPECT_EQ(log.out.find("ELF: "), std::string::npos) << log.out;
    EXPECT_EQ(log.out.find("error: "), std::string::npos) << log.out;
    const std::vector<Segment> segments = cli.Segments(library, options);
    const Segment* text = SegmentNamed(segments, ".text");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->code, "64");
    ExpectNoOverlap(segments);
  }
}

}  // namespace
}  // namespace kv::elf_test
