// The fixture of the listing benchmarks: a document over one segment of
// pseudo-random bytes (a fixed seed, so every run decodes the same
// instructions) made code end to end by the idle parser's services, and
// 10,000 random addresses in it; plus the timing loop that reports each
// iteration's median and 99th percentile in microseconds beside Google
// Benchmark's mean. The file lives in the temporary folder and is removed
// with the fixture.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "document/file_document.h"
#include "document/headless_window.h"
#include "support/idle_document.h"

namespace kv::bench_support {

inline constexpr Address kBigCodeBase = 0x400000;
inline constexpr int kBigCodePositions = 10000;

class BigCodeDocument {
 public:
  // size bytes of codeSize-bit code; name goes into the temporary file's name.
  BigCodeDocument(const std::string& name, std::int64_t size, int codeSize)
      : file_((std::filesystem::temp_directory_path() / ("korvane-" + name + "-XXXXXX")).string()), size_(size) {
    if (!file_.Ok()) return;
    std::mt19937_64 rng(20240607);
    std::vector<std::uint64_t> chunk(1 << 17);
    for (std::int64_t done = 0; done < size && file_.Ok(); done += 1 << 20) {
      for (std::uint64_t& word : chunk) word = rng();
      file_.Append(chunk.data(), 1 << 20);
    }
    file_.Close();
    if (!file_.Ok()) return;
    document_ = FileDocument::Create(&window_, test_support::IdleServices());
    if (!test_support::StartIdleDocument(*document_, file_.Path(), parser_, codeSize) ||
        !document_->AddSegment(codeSize, kBigCodeBase, 0, size, size)) {
      document_.reset();
      return;
    }
    std::mt19937_64 pick(7);
    for (int i = 0; i < kBigCodePositions; ++i) {
      addresses_.push_back(kBigCodeBase + static_cast<Address>(pick() % static_cast<std::uint64_t>(size)));
    }
  }
  ~BigCodeDocument() { document_.reset(); }
  BigCodeDocument(const BigCodeDocument&) = delete;
  BigCodeDocument& operator=(const BigCodeDocument&) = delete;

  // Null when the file or the document could not be made.
  FileDocument* Document() const { return document_.get(); }
  std::int64_t Size() const { return size_; }
  Address AddressAt(std::int64_t i) const {
    return addresses_[static_cast<std::size_t>(i % kBigCodePositions)];
  }

 private:
  test_support::TempFile file_;
  test_support::IdleParser parser_;
  HeadlessWindow window_;
  std::unique_ptr<FileDocument> document_;
  std::vector<Address> addresses_;
  std::int64_t size_;
};

// Times body(document, i) for each iteration i and reports the median and the
// 99th percentile in microseconds; a document that could not be made skips
// the benchmark with why.
template <class Body>
void RunTimed(benchmark::State& state, FileDocument* document, const char* why, Body body) {
  if (document == nullptr) {
    state.SkipWithError(why);
    return;
  }
  std::vector<double> micros;
  micros.reserve(kBigCodePositions);
  std::int64_t i = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    body(*document, i++);
    micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(micros.begin(), micros.end());
  if (!micros.empty()) {
    state.counters["median_us"] = micros[micros.size() / 2];
    state.counters["p99_us"] = micros[micros.size() * 99 / 100];
  }
}

}  // namespace kv::bench_support
