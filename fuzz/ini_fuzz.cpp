// libFuzzer target over the options file: the input is its text.
//
// The text is loaded as the program loads its options file, every option of
// every section is read from it, the options are saved (into a file of a
// private folder, as the program saves them) and that file is loaded into a
// second set. The second load must give the same options, and saving it again
// must write the same text: a value that the reader takes must be one the
// writer writes back unchanged.
//
// The lists kept in the History section (recent files and the histories,
// "name.0", "name.1", ...) are read from the text and written back before the
// save, as their owners do, and must read the same after the second load.
// Any text (the input's bytes as UTF-16 units) must survive being escaped
// into one ini value, and a list of it written into a text and read back.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include <map>
#include <vector>

#include "config/ini_file.h"
#include "config/ini_string_list.h"
#include "config/options.h"
#include "config/property_section.h"
#include "foundation/utf8.h"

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

constexpr std::u16string_view kListSection = u"History";

// The lists of the History section by name: every key "name.N" names one.
std::map<std::u16string, std::vector<kv::StringW>> Lists(kv::BInifile& ini) {
  std::map<std::u16string, std::vector<kv::StringW>> lists;
  for (const std::string& key : ini.Keys(kListSection)) {
    const std::size_t dot = key.rfind('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == key.size()) continue;
    if (key.find_first_not_of("0123456789", dot + 1) != std::string::npos) continue;
    const std::u16string name = kv::Utf8ToUtf16(key.substr(0, dot));
    if (lists.count(name) == 0) lists.emplace(name, kv::ReadIniList(ini, kListSection, name));
  }
  return lists;
}

void CheckEscapes(const std::uint8_t* data, std::size_t size) {
  std::u16string units;
  for (std::size_t at = 0; at + 1 < size; at += 2) units += static_cast<char16_t>(data[at] | data[at + 1] << 8);
  if (kv::UnescapeIniText(kv::EscapeIniText(units)) != units) Fail("a text does not survive its escapes");
  kv::BInifile text;
  text.Reset();
  if (!kv::WriteIniList(text, kListSection, u"list", {kv::StringW(units), kv::StringW(u"after")})) {
    Fail("a list cannot be written");
  }
  const std::vector<kv::StringW> back = kv::ReadIniList(text, kListSection, u"list");
  if (back.size() != 2 || back[0] != units || back[1] != u"after") Fail("a list does not read back as written");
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
  const auto lists = Lists(loaded.Ini);
  for (const auto& [name, texts] : lists) {
    if (!kv::WriteIniList(loaded.WritableIni(), kListSection, name, texts)) {
      Fail("a list that was read cannot be written back");
    }
  }
  if (!loaded.Save(first, &error)) Fail("the options of a loaded text cannot be saved: " + error);

  kv::Options again;
  if (again.Load(first, &error) != kv::OptionsLoad::kLoaded) Fail("the saved file does not load: " + error);
  if (WrittenOptions(again) != WrittenOptions(loaded)) Fail("the second load gives other options");
  for (const auto& [name, texts] : lists) {
    if (kv::ReadIniList(again.Ini, kListSection, name) != texts) Fail("a list reads otherwise after the second load");
  }
  if (!again.Save(second, &error)) Fail("the options cannot be saved a second time: " + error);
  if (again.Ini.Text() != loaded.Ini.Text()) Fail("saving the loaded options again writes another text");
  unlink(first.c_str());
  unlink(second.c_str());
  CheckEscapes(data, size);
  return 0;
}
