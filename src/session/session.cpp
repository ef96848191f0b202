/*
 * Builds the session the process shares and the set of factories each document is made with. The
 * constructor copies the current theme into the option colours before loading the options file, so
 * colours in the file win over the theme. It then reads the recent files from the History section
 * and loads the parsers unless told to wait. OpenDocument moves the confirmed record into a new
 * document, which leaves the session's record empty.
 */
#include "session/session.h"

#include "config/color_theme.h"
#include "decode/decode_engine_ia32.h"
#include "document/document_list.h"
#include "document/file_document.h"
#include "foundation/path_text.h"
#include "listing/diza.h"
#include "parsers/file_parse_thread.h"
#include "scans/find_state.h"
#include "scans/refer_scan.h"
#include "scans/scan_stringz_thread.h"

namespace kv {

DocumentServices MakeDocumentServices() {
  DocumentServices services;
  services.makeParseRunner = MakeFileParseThread;
  services.makeDecoder = [](FileDocument& d, std::int32_t bits) { return std::make_unique<DecodeEngineIa32>(&d, bits); };
  services.makeRegions = [](FileDocument& d) { return DizaTable::Make(d); };
  services.makeReferences = ReferScan::Make;
  services.makeStringScan = ScanStringzThread::Make;
  services.makeFindResults = FindState::Make;
  return services;
}

Session::Session(const std::string& optionsPath, const std::optional<std::string>& parserDir,
                 std::string* optionsError, ParserLoad load)
    : optionsPath_(optionsPath), parserDir_(parserDir) {
  CopyThemeToOptionColors(CurrentColorTheme(), options_);
  if (!optionsPath_.empty()) {
    std::string error;
    // The reason is reported only when the load fails and the caller gave optionsError.
    if (options_.Load(optionsPath_, &error) == OptionsLoad::kFailed && optionsError != nullptr) *optionsError = error;
  }
  open_.recentFiles.Load(options_.Ini, kHistorySection);
  if (load == ParserLoad::kNow) LoadParsers();
}

void Session::LoadParsers() {
  if (parsersLoaded_) return;
  // The flag is set before loading, so a load that logs errors is never tried again.
  parsersLoaded_ = true;
  if (parserDir_) {
    std::string folder = *parserDir_;
    // A folder given without a trailing slash gets one.
    if (folder.empty() || folder.back() != '/') folder += '/';
    parsers_.LoadParsers(StringW(PathToText(folder)), startLog_);
  } else {
    parsers_.LoadParsers(options_, startLog_);
  }
}

Session::~Session() = default;

bool Session::SaveOptions(std::string* error) {
  if (optionsPath_.empty()) {
    if (error != nullptr) *error = "no home folder for the options file";
    return false;
  }
  // The recent files are stored in the writable ini first; if that fails, the options file is not
  // written at all.
  if (!open_.recentFiles.Save(options_.WritableIni(), kHistorySection)) {
    if (error != nullptr) *error = "the recent files could not be stored";
    return false;
  }
  return options_.Save(optionsPath_, error);
}

std::unique_ptr<FileDocument> Session::OpenDocument(DocumentWindow* window) {
  if (!open_.record) return nullptr;
  OpenRequest request;
  request.record = std::move(open_.record);
  request.mainParser = open_.mainParser;
  request.secondParser = open_.secondParser;
  return FileDocument::OpenDocument(window, options_, request, OpenDocuments(), MakeDocumentServices());
}

}  // namespace kv
