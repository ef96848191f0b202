// Options: one complete set of settings, the seven sections and the ini text
// they are stored in; AppOptions is the application's set.
//
// Every document holds its own Options assigned from the application's when
// it is opened. Assign copies the sections (never the ini text).
//
// Load and Save are all-or-nothing: Load reads the whole file into a fresh
// ini text and only then takes it and reads each section's stored properties;
// Save works on a copy of the current ini text (a fresh "Version=1" text when
// nothing was loaded), sets "Version=1" and each section's stored properties
// in order, creates the folder when needed and writes the file atomically,
// and only on success keeps that text. A failure is reported through the
// error text and changes nothing in memory or on disk.
//
// The ini text is shared: what the option sections do not own survives a
// save unchanged and in its place: other sections (the recent files and the
// histories that their owners write into Ini, see ini_string_list.h), keys
// this version does not know, comments. An owned key is replaced in its line
// (or removed, for an empty text); a missing one is added after the last line
// of its section, a missing section at the end.
#pragma once

#include <array>
#include <string>

#include "config/ini_file.h"
#include "config/options_sections.h"

namespace kv {

enum class OptionsLoad { kLoaded, kMissing, kFailed };

class Options {
 public:
  static constexpr int kSectionCount = 7;

  explicit Options(ScreenSize screen = {});
  virtual ~Options() = default;
  Options(const Options&) = delete;
  Options& operator=(const Options&) = delete;

  // Copies every section from other; nothing when other is this object.
  void Assign(const Options& other);

  // The sections in their fixed order.
  std::array<BPropertySection*, kSectionCount> Sections();
  std::array<const BPropertySection*, kSectionCount> Sections() const;

  // kMissing (not an error: the defaults stay) when there is no file at path.
  OptionsLoad Load(const std::string& path, std::string* error);
  bool Save(const std::string& path, std::string* error);

  // Ini for the owners of other sections to write into before a Save: reset
  // to "Version=1" first when nothing was loaded (writes into an unloaded
  // text would be ignored).
  BInifile& WritableIni();

  BInifile Ini;
  OptionsGeneral General;
  OptionsFile File;
  OptionsUI UI;
  OptionsUIColors UIColors;
  OptionsCodeColors CodeColors;
  OptionsFonts Fonts;
  OptionsSaveData SaveData;
};

class AppOptions : public Options {
 public:
  using Options::Options;
};

}  // namespace kv
