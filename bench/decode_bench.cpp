// Decoder throughput over the code of a large system library, read at run
// time: ours decode-only and decode+text, and in the same run the independent
// decoder (Zydis, loaded with dlopen when it is installed) decode-only and
// decode+format. Each benchmark walks the whole .text section instruction by
// instruction (an instruction the decoder rejects advances by its length, or
// one byte) and reports bytes and instructions per second.
//
// The library is $KORVANE_BENCH_ELF when set, else libLLVM-15.so.1, else the
// largest shared object in /usr/lib/x86_64-linux-gnu; the chosen file and its
// .text size are printed before the run.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <dlfcn.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "decode/decode_engine_ia32.h"
#include "decode/ia32_decode.h"
#include "elf_text.h"

#if __has_include(<Zydis/Zydis.h>)
#include <Zydis/Zydis.h>
#define KORVANE_BENCH_ZYDIS 1
#endif

namespace {

std::string ChooseLibrary() {
  if (const char* chosen = std::getenv("KORVANE_BENCH_ELF")) return chosen;
  const std::string llvm = "/usr/lib/x86_64-linux-gnu/libLLVM-15.so.1";
  struct stat info;
  if (stat(llvm.c_str(), &info) == 0) return llvm;
  std::string largest;
  off_t largest_size = 0;
  const std::string folder = "/usr/lib/x86_64-linux-gnu/";
  if (DIR* dir = opendir(folder.c_str())) {
    while (dirent* entry = readdir(dir)) {
      const std::string path = folder + entry->d_name;
      if (path.find(".so") == std::string::npos) continue;
      if (stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > largest_size) {
        largest = path;
        largest_size = info.st_size;
      }
    }
    closedir(dir);
  }
  return largest;
}

// The .text section of a 64-bit ELF file, followed by 32 zero bytes of read
// slack; empty when the file cannot be read or has none.
std::vector<std::uint8_t> ReadText(const std::string& path) {
  const std::vector<std::uint8_t> data = kv::bench_support::ReadWholeFile(path);
  const kv::bench_support::ElfText found = kv::bench_support::FindElfText(data);
  std::vector<std::uint8_t> text(data.begin() + static_cast<std::ptrdiff_t>(found.offset),
                                 data.begin() + static_cast<std::ptrdiff_t>(found.offset + found.size));
  if (!text.empty()) text.resize(text.size() + 32, 0);
  return text;
}

const std::vector<std::uint8_t>& Text() {
  static const std::vector<std::uint8_t> text = [] {
    const std::string path = ChooseLibrary();
    std::vector<std::uint8_t> bytes = ReadText(path);
    std::fprintf(stderr, "decode_bench: %s, .text %zu bytes\n", path.c_str(), bytes.empty() ? 0 : bytes.size() - 32);
    return bytes;
  }();
  return text;
}

void Report(benchmark::State& state, std::size_t bytes, std::int64_t instructions) {
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes) * state.iterations());
  state.counters["instructions/s"] =
      benchmark::Counter(static_cast<double>(instructions), benchmark::Counter::kIsIterationInvariantRate);
}

void OursDecode(benchmark::State& state) {
  const auto& text = Text();
  if (text.empty()) return state.SkipWithError("no .text found");
  const std::size_t size = text.size() - 32;
  const std::uint32_t options = kv::kStartupDecodeOptions;
  std::int64_t instructions = 0;
  for (auto _ : state) {
    kv::DECODE_DATA record;
    instructions = 0;
    for (std::size_t at = 0; at < size; ++instructions) {
      at += static_cast<std::size_t>(kv::DecodeIa32(record, 64, static_cast<kv::Address>(at), text.data() + at, options));
    }
    benchmark::DoNotOptimize(record);
  }
  Report(state, size, instructions);
}
BENCHMARK(OursDecode)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void OursDecodeText(benchmark::State& state) {
  const auto& text = Text();
  if (text.empty()) return state.SkipWithError("no .text found");
  const std::size_t size = text.size() - 32;
  kv::DecodeOptions.store(kv::kStartupDecodeOptions);
  kv::DecodeEngineIa32 engine(nullptr, 64);
  std::int64_t instructions = 0;
  for (auto _ : state) {
    instructions = 0;
    for (std::size_t at = 0; at < size; ++instructions) {
      at += static_cast<std::size_t>(engine.Decode(static_cast<kv::Address>(at), text.data() + at));
      benchmark::DoNotOptimize(engine.GetText());
    }
  }
  Report(state, size, instructions);
}
BENCHMARK(OursDecodeText)->Unit(benchmark::kMillisecond)->MinTime(2.0);

#ifdef KORVANE_BENCH_ZYDIS
// The library's functions, found at run time so that the bench links nothing
// beyond the core and needs the library only when it is installed.
struct ZydisApi {
  decltype(&ZydisDecoderInit) init = nullptr;
  decltype(&ZydisDecoderDecodeInstruction) decode = nullptr;
  decltype(&ZydisDecoderDecodeFull) decode_full = nullptr;
  decltype(&ZydisFormatterInit) formatter_init = nullptr;
  decltype(&ZydisFormatterFormatInstruction) format = nullptr;
  bool ok() const { return init && decode && decode_full && formatter_init && format; }
};

const ZydisApi& Zydis() {
  static const ZydisApi api = [] {
    ZydisApi loaded;
    void* library = dlopen("libZydis.so.4.0", RTLD_NOW);
    if (!library) library = dlopen("libZydis.so", RTLD_NOW);
    if (!library) return loaded;
    loaded.init = reinterpret_cast<decltype(loaded.init)>(dlsym(library, "ZydisDecoderInit"));
    loaded.decode = reinterpret_cast<decltype(loaded.decode)>(dlsym(library, "ZydisDecoderDecodeInstruction"));
    loaded.decode_full = reinterpret_cast<decltype(loaded.decode_full)>(dlsym(library, "ZydisDecoderDecodeFull"));
    loaded.formatter_init = reinterpret_cast<decltype(loaded.formatter_init)>(dlsym(library, "ZydisFormatterInit"));
    loaded.format = reinterpret_cast<decltype(loaded.format)>(dlsym(library, "ZydisFormatterFormatInstruction"));
    return loaded;
  }();
  return api;
}

void LibraryDecode(benchmark::State& state) {
  const auto& text = Text();
  const ZydisApi& api = Zydis();
  if (text.empty() || !api.ok()) return state.SkipWithError("no .text or no libZydis");
  const std::size_t size = text.size() - 32;
  ZydisDecoder decoder;
  api.init(&decoder, ZYDIS_MACHINE_MODE_LONG_64, ZYDIS_STACK_WIDTH_64);
  std::int64_t instructions = 0;
  for (auto _ : state) {
    ZydisDecodedInstruction instruction;
    instructions = 0;
    for (std::size_t at = 0; at < size; ++instructions) {
      const bool ok = ZYAN_SUCCESS(api.decode(&decoder, nullptr, text.data() + at, size - at, &instruction));
      at += ok ? instruction.length : 1;
    }
    benchmark::DoNotOptimize(instruction);
  }
  Report(state, size, instructions);
}
BENCHMARK(LibraryDecode)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void LibraryDecodeFormat(benchmark::State& state) {
  const auto& text = Text();
  const ZydisApi& api = Zydis();
  if (text.empty() || !api.ok()) return state.SkipWithError("no .text or no libZydis");
  const std::size_t size = text.size() - 32;
  ZydisDecoder decoder;
  api.init(&decoder, ZYDIS_MACHINE_MODE_LONG_64, ZYDIS_STACK_WIDTH_64);
  ZydisFormatter formatter;
  api.formatter_init(&formatter, ZYDIS_FORMATTER_STYLE_INTEL);
  char line[256];
  std::int64_t instructions = 0;
  for (auto _ : state) {
    ZydisDecodedInstruction instruction;
    ZydisDecodedOperand operands[ZYDIS_MAX_OPERAND_COUNT];
    instructions = 0;
    for (std::size_t at = 0; at < size; ++instructions) {
      if (ZYAN_SUCCESS(api.decode_full(&decoder, text.data() + at, size - at, &instruction, operands))) {
        api.format(&formatter, &instruction, operands, instruction.operand_count_visible, line, sizeof(line), at,
                   nullptr);
        benchmark::DoNotOptimize(line);
        at += instruction.length;
      } else {
        at += 1;
      }
    }
  }
  Report(state, size, instructions);
}
BENCHMARK(LibraryDecodeFormat)->Unit(benchmark::kMillisecond)->MinTime(2.0);
#endif

}  // namespace
