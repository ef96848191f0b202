// FileParserLua: the parser operations as calls of the script's globals.
#include "parsers/file_parser_lua.h"

#include <array>
#include <cstdint>
#include <string>

#include "document/file_document.h"
#include "foundation/path_text.h"
#include "foundation/utf8.h"

namespace kv {

namespace {

// Load reports the first of these the script lacks, by its index here, as "no <name>".
constexpr std::array<const char*, 3> kRequiredGlobals = {"ApiVersionUsed", "IKnowThisFile", "ParseFile"};

}  // namespace

FileParserLua::FileParserLua() {
  // The first state is made without the script; Load runs the chunk and opens the libraries in it,
  // so TakeState needs path_ only for states made later.
  idle_.push_back(State{std::make_unique<LuaScriptHost>(), false});
  stateCount_ = 1;
}

FileParserLua::~FileParserLua() = default;

std::int32_t FileParserLua::StateCount() const {
  std::lock_guard<std::mutex> lock(poolLock_);
  return stateCount_;
}

FileParserLua::State FileParserLua::TakeState(StringW* error) {
  State state;
  {
    std::lock_guard<std::mutex> lock(poolLock_);
    if (!idle_.empty()) {
      state = std::move(idle_.back());
      idle_.pop_back();
    }
  }
  if (state.host == nullptr) {
    // Every state is busy: a new one, made as Load made the first (the chunk,
    // then the libraries), without the lock.
    state.host = std::make_unique<LuaScriptHost>();
    if (!state.host->HasState() || !state.host->RunFile(TextToPath(path_)) || !state.host->OpenLibraries()) {
      *error = state.host->ErrorText();
      return State{};
    }
    std::lock_guard<std::mutex> lock(poolLock_);
    ++stateCount_;
  }
  // The acquire load pairs with the release store in IKnowThisFile, so a state taken after the
  // first known file gets the interface globals before its call.
  if (interfaceKnown_.load(std::memory_order_acquire) && !state.interface) {
    if (!state.host->DefineInterface()) {
      *error = state.host->ErrorText();
      // The state goes back without the interface mark, so the next call that takes it tries the
      // definition again.
      ReturnState(std::move(state));
      return State{};
    }
    state.interface = true;
  }
  return state;
}

void FileParserLua::ReturnState(State state) {
  std::lock_guard<std::mutex> lock(poolLock_);
  if (state.host->Lost()) {
    // Abandoned in the middle of a call: never touched again (see the host).
    --stateCount_;
    return;
  }
  idle_.push_back(std::move(state));
}

bool FileParserLua::Load(const StringW& path) {
  errorText_.clear();
  StringW error;
  State state = TakeState(&error);
  if (state.host == nullptr) return false;
  // Gives the state back on every return path below, failures included.
  struct Return {
    FileParserLua* parser;
    State* state;
    ~Return() { parser->ReturnState(std::move(*state)); }
  } giveBack{this, &state};
  LuaScriptHost& host = *state.host;
  if (!host.HasState()) return false;
  if (!host.RunFile(TextToPath(path))) {
    errorText_ = host.ErrorText();
    return false;
  }
  // path_ is set only after the chunk ran, so states made later rerun a chunk that already ran
  // once.
  path_ = path;

  const std::optional<int> missing =
      host.FirstMissingFunction(kRequiredGlobals.data(), static_cast<int>(kRequiredGlobals.size()));
  // No value means the check itself failed; a negative index means every required global exists.
  if (!missing.has_value()) {
    errorText_ = host.ErrorText();
    return false;
  }
  if (*missing >= 0) {
    errorText_ = u"no " + Utf8ToUtf16(kRequiredGlobals[static_cast<std::size_t>(*missing)]);
    return false;
  }

  if (!host.OpenLibraries()) {
    errorText_ = host.ErrorText();
    return false;
  }

  std::int64_t version = 0;
  if (!host.CallIntegers("ApiVersionUsed", nullptr, 0, &version, 1)) {
    errorText_ = host.ErrorText();
    return false;
  }
  apiVersion_ = static_cast<std::int32_t>(version);
  // Compared as the script's 64-bit integer, so that no value above the
  // version passes by wrapping into 32 bits.
  if (version > kKvnApiVersion) {
    errorText_ = u"API version is mismatch";
    return false;
  }

  std::string title;
  // A failing or missing KvnTitle leaves title_ as it was, and only an empty title falls back to
  // the file name.
  if (host.CallText("KvnTitle", title)) title_ = Utf8ToUtf16(title);
  if (title_.empty()) title_ = FileNamePart();

  std::int64_t flags = 0;
  // A failing or missing KvnFlags keeps the current flags; the 64-bit value is cut to its low 32
  // bits.
  if (host.CallIntegers("KvnFlags", nullptr, 0, &flags, 1)) flags_ = static_cast<std::uint32_t>(flags);

  // The identifier names the parser in saved file states, so the rules are a
  // library's: 0 (or none) for no identifier, 1 to 0xFFFF kept for the
  // program, and nothing that does not fit 32 bits (it would wrap into
  // another parser's identifier).
  std::int64_t id = 0;
  if (host.CallIntegers("KvnID", nullptr, 0, &id, 1)) {
    // For example 0 and 0x10000 are kept, 0x1234 is refused as above 0xFFFF, and -1 or 0x100000000
    // as out of range.
    if (id < 0 || id > 0xFFFFFFFFll) {
      errorText_ = u"KvnID out of range";
      return false;
    }
    if (id >= 1 && id <= 0xFFFF) {
      errorText_ = u"KvnID above 0xFFFF";
      return false;
    }
    id_ = static_cast<std::uint32_t>(id);
  }
  return true;
}

bool FileParserLua::IKnowThisFile(ProbeRecord& probe) {
  const std::string path = TextToPath(probe.Path());
  StringW error;
  State state = TakeState(&error);
  if (state.host == nullptr) {
    errorText_ = error;
    return false;
  }
  const LuaArg args[] = {LuaArg::Text(path)};
  std::int64_t results[4] = {};
  bool known = false;
  if (state.host->CallIntegers("IKnowThisFile", args, 1, results, 4)) {
    // Missing results read as 0 because results starts zeroed; a negative base address declines
    // the file even though the probe was filled.
    probe.SetBaseAddress(results[0]);
    probe.SetCodeSize(static_cast<std::uint16_t>(results[1]));
    probe.SetProcessor(static_cast<std::uint16_t>(results[2]));
    probe.SetFlags(static_cast<std::uint32_t>(results[3]));
    if (results[0] >= 0 && state.host->DefineInterface()) {
      state.interface = true;
      // From here on every state taken defines the interface globals.
      interfaceKnown_.store(true, std::memory_order_release);
      known = true;
    }
  }
  if (!known) errorText_ = state.host->ErrorText();
  ReturnState(std::move(state));
  return known;
}

void FileParserLua::OnFileOpen(ParseRecord& record) { (void)record; }

bool FileParserLua::ParseFile(ParseRecord& record) {
  const std::uint32_t id = record.DocumentId();
  const std::string path = TextToPath(record.Path());
  // The identifier and code size reach the script as signed values: identifier 0x80000001 arrives
  // as -2147483647, code size 0xFFFF as -1.
  const LuaArg args[] = {
      LuaArg::Integer(static_cast<std::int32_t>(id)),
      LuaArg::Text(path),
      LuaArg::Integer(record.BaseAddress()),
      LuaArg::Integer(static_cast<std::int16_t>(record.CodeSize())),
  };
  std::int64_t result = 0;
  bool called = false;
  StringW error;
  State state = TakeState(&error);
  if (state.host != nullptr) {
    called = state.host->CallIntegers("ParseFile", args, 4, &result, 1);
    if (!called) {
      if (state.host->Lost()) {
        // The fault is copied before ReturnState drops the lost state and uncounts it, which
        // happens before the throw.
        const FaultInfo fault = state.host->Fault();
        ReturnState(std::move(state));
        throw ParserFault(fault);
      }
      error = state.host->ErrorText();
    }
    ReturnState(std::move(state));
  }
  if (!called) {
    // With no document left the error is not logged anywhere.
    if (FileDocument* document = FileDocument::FindDocument(id)) document->LogError(u"%s", error.c_str());
    return false;
  }
  // Only the low 32 bits count, read as signed: 1 succeeds, while 0x100000000 and -1 fail.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(result)) > 0;
}

void FileParserLua::OnFileClose(ParseRecord& record) { (void)record; }

}  // namespace kv
