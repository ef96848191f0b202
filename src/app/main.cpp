// korvane: the Qt program. The terminal options --version and --help answer
// before any window; the crash report window's own process starts with
// kCrashWindowOption. Otherwise start-up as every front end does it (the crash
// report first), then the application object and the event loop until the
// main window is closed.
#include <QApplication>
#include <QFile>
#include <cstdio>
#include <cstring>

#include "app/c_app.h"
#include "app/crash_window.h"
#include "platform/crash_report.h"
#include "platform/version.h"
#include "ui/stall_watch.h"

namespace {

constexpr char kHelpText[] =
    "Usage: korvane [FILE...]\n"
    "\n"
    "Opens the Korvane main window, an x86 disassembler and hex viewer, and\n"
    "shows the open-file dialog for each FILE named (at most 8).\n"
    "\n"
    "  --help      this text\n"
    "  --version   the version and build\n"
    "\n"
    "Without a display (no DISPLAY or WAYLAND_DISPLAY), run it under a virtual\n"
    "one (xvfb-run korvane FILE), or use korvane-cli for listings and scans on\n"
    "the terminal (korvane-cli --help).\n";

bool HasDisplay() {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  if (platform != nullptr && platform[0] != '\0') return true;
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x11 != nullptr && x11[0] != '\0') || (wayland != nullptr && wayland[0] != '\0');
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("%s %s build %d\n", kv::kProductName, kv::kVersionText, kv::kBuildNumber);
    return 0;
  }
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(kHelpText, stdout);
    return 0;
  }
  if (!HasDisplay()) {
    std::fputs("korvane: no display to open a window on.\n\n", stderr);
    std::fputs(kHelpText, stderr);
    return 1;
  }
  if (argc == 2 && std::strcmp(argv[1], kv::app::kCrashWindowOption) == 0) {
    QApplication application(argc, argv);
    return kv::app::RunCrashWindow();
  }
  kv::InstallCrashReport();
  kv::app::PrepareCrashWindow();
  kv::ui::KorvaneApplication application(argc, argv);
  // The arguments as the system gave them (QApplication has taken its own out
  // of argv): a file name is bytes, and a decode to QString and back would
  // turn a name that is not UTF-8 into another name.
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
  kv::app::CApp app;
  if (!app.InitInstance(arguments)) return 0;
  application.exec();
  return app.ExitInstance();
}
