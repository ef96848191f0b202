// The maker group's commands on a listing pane: which maker a command id
// runs, and the two commands that are no maker (a Dump on a dump line that
// follows another dump joins the two; the region break).
//
// The listing window asks its command states first (a disabled command does
// nothing) and then calls RunMakerCommand; every rule of what range the
// maker takes is the maker's RunFromPane. Interface thread; the makers hold
// the markup lock while they work.
#pragma once

#include <cstdint>

namespace kv {

class FileDocument;
class MakerPane;

// Code, Byte, Word, Dword, Qword, Dump, Byteline, Asciiz, Unicode and the
// region break.
bool IsMakerCommand(std::uint32_t id);
// Runs the command's maker on pane; true when the document changed. Dump
// without a selection first tries to join the dump at the cursor to the one
// before it.
bool RunMakerCommand(FileDocument& document, MakerPane& pane, std::uint32_t id);

}  // namespace kv
