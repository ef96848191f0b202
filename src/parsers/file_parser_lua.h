// FileParserLua: a parser written as a Lua 5.4 script (a ".lua" file of the
// parser folder), one script host (Lua state) per script file.
//
// The script defines the parser's entry points as global functions:
// ApiVersionUsed, IKnowThisFile and ParseFile (required), KvnTitle, KvnFlags
// and KvnID (optional). Load runs the script's chunk while the global table
// is still empty (not even the base library exists), checks the required
// globals ("no <name>"), then opens the standard libraries, installs a silent
// `print`, and asks ApiVersionUsed (above 2506: "API version is mismatch"),
// KvnTitle (the file name when missing or empty), KvnFlags and KvnID (a
// library's rules: 1 to 0xFFFF is refused with "KvnID above 0xFFFF", a value
// that does not fit 32 bits with "KvnID out of range").
//
// IKnowThisFile calls the script with the file's path and reads four results
// (base address, code size, processor, file flags; missing ones are 0); a
// negative base address declines the file. A known file (re)defines the
// twenty interface globals (lua_interface.h), so they exist from the first
// successful IKnowThisFile on. ParseFile calls the script with (identifier,
// path, base address, code size) and succeeds when the integer result is
// above 0; a Lua error is an error line in the document's log.
//
// A script parser has no library and never raises its busy flag. It is
// called by the interface thread (IKnowThisFile) and by the parse runs of any number of documents, and a Lua
// state is not safe for two threads at once. A call therefore takes a state
// of its own out of the parser's pool for its length and puts it back after:
// the state made with the parser when it is idle, else another idle one, else
// a new state that runs the script's chunk and opens the libraries (plus the
// interface globals once a file was known). No call waits for another, so the
// open dialog asks a script about a file while the same script parses another
// document. Calls one after the other get the same state, so globals set
// while parsing one file stay for the next; a call made while another runs
// may get a state of its own that has not seen them. The pool's lock is held
// only to take or return a state. A state lost to a fault is dropped, and the
// next call gets a fresh one. Paths and texts cross into Lua as UTF-8.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "parsers/file_parser.h"
#include "parsers/lua_script_host.h"

namespace kv {

class FileParserLua final : public BFileParser {
 public:
  FileParserLua();
  ~FileParserLua() override;

  bool Load(const StringW& path) override;
  bool IKnowThisFile(ProbeRecord& probe) override;
  // The script is not called.
  void OnFileOpen(ParseRecord& record) override;
  // Throws ParserFault when the state was lost to a fault during the call.
  bool ParseFile(ParseRecord& record) override;
  // The script is not called.
  void OnFileClose(ParseRecord& record) override;

  // States made so far (the first included) and lost ones not counted.
  std::int32_t StateCount() const;

 private:
  struct State {
    std::unique_ptr<LuaScriptHost> host;
    bool interface = false;  // the interface globals are defined in it
  };

  // An idle state, or a new one made from the script; null with the reason in
  // *error when none could be made.
  State TakeState(StringW* error);
  // Puts state back for the next call (a lost state is dropped instead).
  void ReturnState(State state);

  mutable std::mutex poolLock_;
  std::vector<State> idle_;
  std::int32_t stateCount_ = 0;
  // Set by the first file the script knew: every state defines the
  // interface globals from then on.
  std::atomic<bool> interfaceKnown_{false};
};

}  // namespace kv
