// FileParserLua: the parser operations as calls of the script's globals.
#include "parsers/file_parser_lua.h"

#include <array>
#include <cstdint>
#include <string>

#include "document/file_document.h"
#include "foundation/utf8.h"

namespace kv {

namespace {

constexpr std::array<const char*, 3> kRequiredGlobals = {"ApiVersionUsed", "IKnowThisFile", "ParseFile"};

}  // namespace

FileParserLua::FileParserLua() = default;

FileParserLua::~FileParserLua() = default;

bool FileParserLua::Load(const StringW& path) {
  std::lock_guard<std::mutex> lock(callLock_);
  errorText_.clear();
  if (!host_.HasState()) return false;
  if (!host_.RunFile(Utf16ToUtf8(path))) {
    errorText_ = host_.ErrorText();
    return false;
  }
  path_ = path;

  const std::optional<int> missing =
      host_.FirstMissingFunction(kRequiredGlobals.data(), static_cast<int>(kRequiredGlobals.size()));
  if (!missing.has_value()) {
    errorText_ = host_.ErrorText();
    return false;
  }
  if (*missing >= 0) {
    errorText_ = u"no " + Utf8ToUtf16(kRequiredGlobals[static_cast<std::size_t>(*missing)]);
    return false;
  }

  if (!host_.OpenLibraries()) {
    errorText_ = host_.ErrorText();
    return false;
  }

  std::int64_t version = 0;
  if (!host_.CallIntegers("ApiVersionUsed", nullptr, 0, &version, 1)) {
    errorText_ = host_.ErrorText();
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
  if (host_.CallText("KvnTitle", title)) title_ = Utf8ToUtf16(title);
  if (title_.empty()) title_ = FileNamePart();

  std::int64_t flags = 0;
  if (host_.CallIntegers("KvnFlags", nullptr, 0, &flags, 1)) flags_ = static_cast<std::uint32_t>(flags);
  return true;
}

bool FileParserLua::IKnowThisFile(ProbeRecord& probe) {
  const std::string path = Utf16ToUtf8(probe.Path());
  std::lock_guard<std::mutex> lock(callLock_);
  const LuaArg args[] = {LuaArg::Text(path)};
  std::int64_t results[4] = {};
  if (host_.CallIntegers("IKnowThisFile", args, 1, results, 4)) {
    probe.SetBaseAddress(results[0]);
    probe.SetCodeSize(static_cast<std::uint16_t>(results[1]));
    probe.SetProcessor(static_cast<std::uint16_t>(results[2]));
    probe.SetFlags(static_cast<std::uint32_t>(results[3]));
    if (results[0] >= 0 && host_.DefineInterface()) return true;
  }
  errorText_ = host_.ErrorText();
  return false;
}

void FileParserLua::OnFileOpen(ParseRecord& record) { (void)record; }

bool FileParserLua::ParseFile(ParseRecord& record) {
  const std::uint32_t id = record.DocumentId();
  const std::string path = Utf16ToUtf8(record.Path());
  const LuaArg args[] = {
      LuaArg::Integer(static_cast<std::int32_t>(id)),
      LuaArg::Text(path),
      LuaArg::Integer(record.BaseAddress()),
      LuaArg::Integer(static_cast<std::int16_t>(record.CodeSize())),
  };
  std::int64_t result = 0;
  bool called = false;
  StringW error;
  {
    std::lock_guard<std::mutex> lock(callLock_);
    const bool lostBefore = host_.Lost();
    called = host_.CallIntegers("ParseFile", args, 4, &result, 1);
    if (!called) {
      if (!lostBefore && host_.Lost()) throw ParserFault(host_.Fault());
      error = host_.ErrorText();
    }
  }
  if (!called) {
    if (FileDocument* document = FileDocument::FindDocument(id)) document->LogError(u"%s", error.c_str());
    return false;
  }
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(result)) > 0;
}

void FileParserLua::OnFileClose(ParseRecord& record) { (void)record; }

}  // namespace kv
