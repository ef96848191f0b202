// CApp: the application object of korvane.
//
// InitInstance puts the program together in the start-up order: the command
// line (up to 8 file names and no option; anything else shows the usage box
// "Usage: Korvane filename" and ends the start), the decoder's option word,
// the session (the options of the options file, the start log, the parsers),
// the main window at the place the options keep (maximised when it was)
// with its title, minimum size and start log banner, and
// finally the start message that opens each command-line file through the
// open-file dialog. ExitInstance writes the options (and with them the recent
// files) back. The session outlives the main window, whose documents hold
// pointers to its parsers. Interface thread.
#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kv {
class Session;
}
namespace kv::ui {
class VApp;
}

namespace kv::app {

// Where the session finds its files; the defaults are the user's options
// file and the ParserDir option.
struct AppPaths {
  std::string optionsPath;
  std::optional<std::string> parserDir;
};

AppPaths DefaultAppPaths();

class CApp {
 public:
  using UsageBox = std::function<void(const QString& text)>;

  CApp();
  ~CApp();
  CApp(const CApp&) = delete;
  CApp& operator=(const CApp&) = delete;

  // Replaces the usage message box (the tests answer it themselves).
  void SetUsageBox(UsageBox box) { usageBox_ = std::move(box); }

  // arguments: what follows the program's name. False when the program ends
  // at once (bad command line).
  bool InitInstance(const std::vector<std::string>& arguments, const AppPaths& paths = DefaultAppPaths());
  int ExitInstance();

  ui::VApp* MainWindow() const { return window_.get(); }
  Session* GetSession() const { return session_.get(); }

 private:
  UsageBox usageBox_;
  std::unique_ptr<Session> session_;
  std::unique_ptr<ui::VApp> window_;
};

}  // namespace kv::app
