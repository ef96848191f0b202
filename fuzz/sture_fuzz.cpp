// libFuzzer target over structure definitions files.
//
// The input is a definitions file's bytes up to its first zero byte, and the
// bytes of a data file after it (without a zero byte, the definitions' own
// bytes are the data). The definitions are decoded and parsed as a parser's
// are, and CheckStureText checks the set and its error report. Every
// structure the set defines (the first few) is then laid, as a script lays
// it, over the data file opened with the internal parser carrying the set:
// at the start of the file and near its end, where the fields run past it.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "document/file_document.h"
#include "document/parse_record.h"
#include "fuzz_session.h"
#include "kvn_api.h"
#include "parsers/sture_definitions.h"
#include "sture_text_check.h"

namespace {

constexpr int kLaidStructures = 4;

std::unique_ptr<kv::fuzz::FuzzSession> session;

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "structure definitions check failed: %s\n", what.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  session = std::make_unique<kv::fuzz::FuzzSession>(KORVANE_FUZZ_PARSERS);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t zero = input.find('\0');
  const std::string_view definitions = input.substr(0, zero);
  const std::string failure = kv::CheckStureText(definitions);
  if (!failure.empty()) Fail(failure);

  auto set = std::make_shared<kv::StureDefinitions>();
  set->ParseText(kv::StureDefinitions::DecodeFileText(definitions));
  if (set->StructCount() == 0) return 0;
  const std::string_view bytes = zero == std::string_view::npos ? definitions : input.substr(zero + 1);
  if (bytes.empty()) return 0;
  kv::FileDocument* document =
      session->OpenAsData(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), set);
  if (document == nullptr || !document->IsReady()) Fail("the data file did not open");
  const kv::Address base = document->Record()->BaseAddress();
  const auto end = base + static_cast<kv::Address>(bytes.size());
  for (std::int32_t s = 0; s < set->StructCount() && s < kLaidStructures; ++s) {
    const kv::StringW name = set->StructAt(s).name;
    for (const kv::Address at : {base, end - 1 - static_cast<kv::Address>(data[0] % 16)}) {
      if (at < base) continue;
      const std::uint8_t laid = KvnFileMakeStruct(document->Id(), at, name.c_str());
      if (laid > 1) Fail("laying answers neither 0 nor 1");
    }
  }
  return 0;
}
