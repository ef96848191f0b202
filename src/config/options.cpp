#include "config/options.h"

#include <sys/stat.h>

#include <cerrno>
#include <utility>

#include "config/options_path.h"

namespace kv {

Options::Options(ScreenSize screen) : General(screen) {}

void Options::Assign(const Options& other) {
  if (&other == this) return;
  const auto from = other.Sections();
  const auto to = Sections();
  for (int i = 0; i < kSectionCount; ++i) to[i]->Assign(*from[i]);
}

std::array<BPropertySection*, Options::kSectionCount> Options::Sections() {
  return {&General, &File, &UI, &UIColors, &CodeColors, &Fonts, &SaveData};
}

std::array<const BPropertySection*, Options::kSectionCount> Options::Sections() const {
  return {&General, &File, &UI, &UIColors, &CodeColors, &Fonts, &SaveData};
}

OptionsLoad Options::Load(const std::string& path, std::string* error) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0 && errno == ENOENT) return OptionsLoad::kMissing;
  BInifile text;
  if (!text.Load(path, error)) return OptionsLoad::kFailed;
  Ini = std::move(text);
  for (BPropertySection* section : Sections()) section->ReadStored(Ini);
  return OptionsLoad::kLoaded;
}

BInifile& Options::WritableIni() {
  if (Ini.State() != 1) Ini.Reset();
  return Ini;
}

bool Options::Save(const std::string& path, std::string* error) {
  // The new text starts from the current one, so that whatever this object
  // does not own (the lists and other sections written into Ini, keys of a
  // later version, the user's comments) stays where it was.
  BInifile text = Ini;
  text.SetPath(path);
  if (text.State() == 1) {
    text.SelectSection(u"");
    text.SetValue(u"Version", "1");
  } else {
    text.Reset();
  }
  for (BPropertySection* section : Sections()) {
    text.SelectSection(section->Name());
    if (!section->WriteStored(text)) {
      if (error) *error = "Cannot store the options of the section " + section->Name().ToUtf8();
      return false;
    }
  }
  if (!CreateParentFolders(path, error) || !text.Save(error)) return false;
  Ini = std::move(text);
  return true;
}

}  // namespace kv
