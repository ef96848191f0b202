// korvane: the Qt program. Start-up as every front end does it (the crash
// report first), then the application object and the event loop until the
// main window is closed.
#include <QApplication>

#include "app/c_app.h"
#include "platform/crash_report.h"

int main(int argc, char** argv) {
  kv::InstallCrashReport();
  QApplication application(argc, argv);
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
