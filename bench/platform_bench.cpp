// Costs of the platform layer that the core pays often or that a user feels:
// opening a 6 GiB file (it is mapped, so it must take microseconds, not the
// seconds a copy would), a small read from a file held in memory and from a
// mapped one (the mapped read runs under the fault guard), an empty guarded
// call, and code-page conversion of a 4 KiB block.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "platform/fault_guard.h"
#include "platform/mapped_file.h"

namespace {

namespace fs = std::filesystem;

// A sparse file of the given size in a fresh temporary folder; empty path when
// the file system cannot hold it.
class TemporaryFile {
 public:
  explicit TemporaryFile(std::int64_t size) {
    std::string pattern = (fs::temp_directory_path() / "korvane-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return;
    folder_ = pattern;
    const std::string path = folder_ + "/data";
    const int fd = open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
    if (fd < 0) return;
    std::vector<char> head(1 << 16, 'k');
    const bool ok = ftruncate(fd, size) == 0 &&
                    pwrite(fd, head.data(), head.size(), 0) == static_cast<ssize_t>(head.size());
    close(fd);
    if (ok) path_ = path;
  }
  ~TemporaryFile() {
    if (!folder_.empty()) fs::remove_all(folder_);
  }
  const std::string& Path() const { return path_; }

 private:
  std::string folder_;
  std::string path_;
};

void BM_OpenSixGigabyteFile(benchmark::State& state) {
  TemporaryFile file(std::int64_t{6} << 30);
  if (file.Path().empty()) {
    state.SkipWithError("cannot make a 6 GiB sparse file here");
    return;
  }
  for (auto _ : state) {
    kv::MappedFile mapped;
    if (!mapped.Open(file.Path())) state.SkipWithError(mapped.ErrorText().c_str());
    benchmark::DoNotOptimize(mapped.Size());
  }
}
BENCHMARK(BM_OpenSixGigabyteFile)->Unit(benchmark::kMicrosecond);

void BM_Read16Bytes(benchmark::State& state) {
  const bool mapped = state.range(0) != 0;
  TemporaryFile file(1 << 20);
  kv::MappedFile content;
  if (file.Path().empty() || !content.Open(file.Path(), mapped ? 1 : kv::MappedFile::kDefaultMapThreshold)) {
    state.SkipWithError("cannot open the test file");
    return;
  }
  std::uint8_t buffer[16];
  std::int64_t offset = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(content.Read(offset, buffer, 16));
    offset = (offset + 4099) & 0xFFFF;
  }
  state.SetLabel(mapped ? "mapped (guarded copy)" : "in memory");
}
BENCHMARK(BM_Read16Bytes)->Arg(0)->Arg(1);

void BM_EmptyGuardedCall(benchmark::State& state) {
  int value = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(kv::RunGuarded([&] { benchmark::DoNotOptimize(++value); }));
  }
}
BENCHMARK(BM_EmptyGuardedCall);

void BM_OemToUtf16_4KiB(benchmark::State& state) {
  std::vector<std::uint8_t> bytes(4096);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
  std::vector<char16_t> units(bytes.size());
  for (auto _ : state) {
    kv::CodePageToUtf16(kv::CodePage::kOem, bytes.data(), bytes.size(), units.data());
    benchmark::DoNotOptimize(units.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 4096);
}
BENCHMARK(BM_OemToUtf16_4KiB);

void BM_Utf16ToAnsi_4KiB(benchmark::State& state) {
  std::vector<char16_t> units(4096);
  for (std::size_t i = 0; i < units.size(); ++i) units[i] = kv::CodePageToUnit(kv::CodePage::kAnsi, i & 0xFF);
  std::vector<std::uint8_t> bytes(units.size());
  for (auto _ : state) {
    benchmark::DoNotOptimize(kv::Utf16ToCodePage(kv::CodePage::kAnsi, units.data(), units.size(), bytes.data()));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 4096 * 2);
}
BENCHMARK(BM_Utf16ToAnsi_4KiB);

}  // namespace
