// Where the application's options live on Linux.
//
// $XDG_CONFIG_HOME/korvane/korvane.ini; when XDG_CONFIG_HOME is unset, empty
// or not absolute (the XDG rule), $HOME/.config/korvane/korvane.ini, and
// without HOME the home folder of the user's account.
#pragma once

#include <string>

namespace kv {

// The options file's path; empty when no home folder is known.
std::string DefaultOptionsPath();

// Creates the folders above file that are missing (mode 0700, as the XDG
// folders are). True when they exist afterwards.
bool CreateParentFolders(const std::string& file, std::string* error);

}  // namespace kv
