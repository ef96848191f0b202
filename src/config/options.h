// Options: one complete set of settings, the seven sections and the ini text
// they are stored in; AppOptions is the application's set.
//
// Every document holds its own Options assigned from the application's when
// it is opened. Assign copies the sections (never the ini text).
//
// Load and Save are all-or-nothing: Load reads the whole file into a fresh
// ini text and only then takes it and reads each section's listed properties;
// Save builds the whole text in a fresh ini text ("Version=1", then each
// section's listed properties in order), creates the folder when needed and
// writes the file atomically, and only on success keeps that text. A failure
// is reported through the error text and changes nothing in memory or on disk.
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
