// FileParserLua: a parser written as a Lua 5.4 script (a ".lua" file of the
// parser folder), one script host (Lua state) per script file.
//
// The script defines the parser's entry points as global functions:
// ApiVersionUsed, IKnowThisFile and ParseFile (required), KvnTitle and
// KvnFlags (optional). Load runs the script's chunk while the global table is
// still empty (not even the base library exists), checks the required
// globals ("no <name>"), then opens the standard libraries, installs a silent
// `print`, and asks ApiVersionUsed (above 2506: "API version is mismatch"),
// KvnTitle (the file name when missing or empty) and KvnFlags.
//
// IKnowThisFile calls the script with the file's path and reads four results
// (base address, code size, processor, file flags; missing ones are 0); a
// negative base address declines the file. A known file (re)defines the
// twenty interface globals (lua_interface.h), so they exist from the first
// successful IKnowThisFile on. ParseFile calls the script with (identifier,
// path, base address, code size) and succeeds when the integer result is
// above 0; a Lua error is an error line in the document's log.
//
// A script parser has no library, no identifier (a script cannot set one)
// and never raises its busy flag. Its state is used by the interface thread
// (IKnowThisFile) and by the parse runs of any number of documents, and a Lua
// state is not safe for two threads at once, so every call into it holds the
// parser's call lock. Globals set while parsing one file stay for the next.
// Paths and texts cross into Lua as UTF-8.
#pragma once

#include <mutex>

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

 private:
  std::mutex callLock_;
  LuaScriptHost host_;
};

}  // namespace kv
