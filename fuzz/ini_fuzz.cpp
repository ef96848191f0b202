// libFuzzer target over the options file: the input is its text.
//
// The text is loaded as the program loads its options file, every option of
// every section is read from it, the options are saved (into a file of a
// private folder, as the program saves them) and that file is loaded into a
// second set. The second load must give the same options, and saving it again
// must write the same text: a value that the reader takes must be one the
// writer writes back unchanged.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "config/ini_file.h"
#include "config/options.h"
#include "config/property_section.h"

namespace {

std::string folder;

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "ini check failed: %s\n", what.c_str());
  std::abort();
}

// Each section's options as the writer puts them into an empty text.
std::string WrittenOptions(kv::Options& options) {
  kv::BInifile text;
  text.Reset();
  for (kv::BPropertySection* section : options.Sections()) {
    text.SelectSection(section->Name());
    if (!section->WriteStored(text)) Fail("a section's options cannot be written: " + section->Name().ToUtf8());
  }
  return std::string(text.Text());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp != nullptr && *tmp != 0 ? tmp : "/tmp") + "/korvane-ini-fuzz-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) Fail("no temporary folder");
  folder = pattern;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string first = folder + "/first.ini";
  const std::string second = folder + "/second.ini";
  std::string error;

  kv::Options loaded;
  loaded.Ini.LoadText(std::string_view(reinterpret_cast<const char*>(data), size));
  for (kv::BPropertySection* section : loaded.Sections()) section->ReadStored(loaded.Ini);
  if (!loaded.Save(first, &error)) Fail("the options of a loaded text cannot be saved: " + error);

  kv::Options again;
  if (again.Load(first, &error) != kv::OptionsLoad::kLoaded) Fail("the saved file does not load: " + error);
  if (WrittenOptions(again) != WrittenOptions(loaded)) Fail("the second load gives other options");
  if (!again.Save(second, &error)) Fail("the options cannot be saved a second time: " + error);
  if (again.Ini.Text() != loaded.Ini.Text()) Fail("saving the loaded options again writes another text");
  unlink(first.c_str());
  unlink(second.c_str());
  return 0;
}
