// Where saved states live and what their files are called.
//
// The folder is the SaverDir option ("$\Savers": a folder beside the
// program). When it cannot be made or written (a program installed under
// /usr), states go to $XDG_DATA_HOME/korvane/Savers (default
// ~/.local/share/korvane/Savers). A file's state is "<file name>-<16 hex
// digits>.kvstate", the digits a hash of the file's absolute path, so two
// files of the same name in different folders keep apart and one file always
// finds its own state.
//
// A state that is refused (damaged, foreign, of a changed file) is never
// written to nor deleted: SetAside renames it, with its WAL and shared-memory
// files, to "<state>.<why>-<UTC time>" beside it.
#pragma once

#include <atomic>
#include <string>

namespace kv {

class Options;

// The folder (ending in '/'), made when missing; note gets why the fallback
// was taken, or stays empty. Empty when no folder can be written.
std::string StateFolder(const Options& options, std::string* note);
// The fallback folder alone.
std::string UserStateFolder();
// The state file of the analysed file path in folder.
std::string StatePathFor(const std::string& folder, const std::string& filePath);
// Renames the state at path aside; returns the new path, or empty (with the
// system's reason in *error) when it could not be moved.
std::string SetAside(const std::string& path, const std::string& why, std::string* error);
// Removes the state at path with its WAL and shared-memory files.
void RemoveState(const std::string& path);
// Reads what is not yet in memory of the state at path and its WAL, in
// long runs, so that the system keeps it. SQLite reads a snapshot a page at a
// time in the order of its overflow chains, and the pages of a snapshot
// written over an older one lie scattered through the file: read that way
// from the disk, a state of a hundred megabytes costs a second of seeks,
// read through it costs a few tens of milliseconds. (posix_fadvise's hint is
// not honoured everywhere; a read is.) Stops early when stop is set; fails
// quietly, as SQLite then reads what is missing itself.
void PrefetchState(const std::string& path, const std::atomic<bool>* stop = nullptr);

}  // namespace kv
