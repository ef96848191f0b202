/*
 * Builds the program in a fixed order and takes it down in the reverse one. InitInstance creates
 * the session with parser loading deferred, builds the window on it, shows the window, and fills
 * the start log in a set order: the banner, an options error, key table errors, then whatever
 * parser loading logs. ExitInstance only saves the options. The destructor releases the window
 * before the session, so documents are gone before the parsers they point to.
 */
#include "app/c_app.h"

#include <QApplication>
#include <QMessageBox>
#include <QStringList>
#include <cstdio>

#include "config/key_table.h"
#include "config/options_path.h"
#include "decode/decode_data.h"
#include "document/file_document.h"
#include "foundation/path_text.h"
#include "platform/command_line.h"
#include "platform/version.h"
#include "session/session.h"
#include "ui/listing/listing_keys.h"
#include "ui/qt_text.h"
#include "ui/app_icon.h"
#include "ui/start_screen.h"
#include "ui/v_app.h"

namespace kv::app {
namespace {

// The banner's lines pick their style by their first character.
void WriteBanner(DocumentLog& log) {
  const StringW product = StringW::FromUtf8(kProductName);
  const StringW version = StringW::FromUtf8(kVersionText);
  log.Log(u"");
  log.Log(u"\x01%s build %d", product.c_str(), kBuildNumber);
  log.Log(u"");
  log.Log(u"\x02x86 disassembler and hex viewer, version %s", version.c_str());
  log.Log(u"");
}

}  // namespace

AppPaths DefaultAppPaths() { return AppPaths{DefaultOptionsPath(), std::nullopt}; }

// The default usage box is a critical message box with no parent window, titled with the product
// name.
CApp::CApp()
    : usageBox_([](const QString& text) { QMessageBox::critical(nullptr, kProductName, text); }) {}

CApp::~CApp() {
  // The options keep a pointer to the window; it is cleared first so nothing reads the window
  // after it is destroyed.
  if (session_ != nullptr) session_->Options().General.WindowPos.SetWindow(nullptr);
  window_.reset();
  // A document closed while its parser still ran is destroyed once the parser
  // returns; the parsers go with the session, after it.
  FileDocument::WaitForReleasedDocuments();
  session_.reset();
}

bool CApp::InitInstance(const std::vector<std::string>& arguments, const AppPaths& paths) {
  CommandLine commandLine;
  if (!commandLine.Parse(arguments)) {
    usageBox_(QString::fromStdString(commandLine.Message()));
    return false;
  }
  InitDecodeOptions();
  std::string optionsError;
  // An options file that fails to load does not stop the start; its message is logged after the
  // banner.
  session_ = std::make_unique<Session>(paths.optionsPath, paths.parserDir, &optionsError, Session::ParserLoad::kLater);
  window_ = std::make_unique<ui::VApp>(*session_);
  QApplication::setWindowIcon(ui::AppIcon());
  window_->setWindowIcon(ui::AppIcon());
  // The window comes back where it was left; saving the options asks it.
  PWindowPos& place = session_->Options().General.WindowPos;
  window_->setGeometry(place.X(), place.Y(), place.Width(), place.Height());
  // Registered after the geometry is set, so a save reads the window's real place.
  place.SetWindow(window_.get());
  window_->ApplyOptions();
  QStringList files;
  for (const std::string& file : commandLine.Files()) files << ui::ToQString(PathToText(file));
  window_->SetStartFiles(files);
  if (place.Maximized()) {
    window_->showMaximized();
  } else {
    window_->show();
  }
  WriteBanner(session_->StartLog());
  if (!optionsError.empty()) {
    session_->StartLog().LogError(u"Options not loaded, defaults used: %s",
                                  StringW::FromUtf8(optionsError).c_str());
  }
  std::string keysError;
  ui::SetListingKeyTable(LoadKeyTable(KeyTablePath(paths.optionsPath), &keysError));
  for (const std::string& refused : ui::ListingKeyTable().Errors()) {
    session_->StartLog().LogError(u"Key table: %s", StringW::FromUtf8(refused).c_str());
  }
  if (!keysError.empty()) session_->StartLog().LogError(u"Key table: %s", StringW::FromUtf8(keysError).c_str());
  // Loaded only now, so any lines it logs follow the banner and the option and key table errors.
  session_->LoadParsers();
  window_->PostStart();
  return true;
}

int CApp::ExitInstance() {
  // An empty options path means nothing is saved; a failed save is only printed, and the exit
  // status stays 0.
  if (session_ != nullptr && !session_->OptionsPath().empty()) {
    std::string error;
    if (!session_->SaveOptions(&error)) std::fprintf(stderr, "korvane: options not saved: %s\n", error.c_str());
  }
  return 0;
}

}  // namespace kv::app
