// korvane: the Qt program. Start-up as every front end does it (the crash
// report first), then the application object and the event loop until the
// main window is closed.
#include <QApplication>
#include <QFile>

#include "app/c_app.h"
#include "platform/crash_report.h"

int main(int argc, char** argv) {
  kv::InstallCrashReport();
  QApplication application(argc, argv);
  std::vector<std::string> arguments;
  const QStringList given = QCoreApplication::arguments();
  for (qsizetype i = 1; i < given.size(); ++i) arguments.push_back(QFile::encodeName(given[i]).toStdString());
  kv::app::CApp app;
  if (!app.InitInstance(arguments)) return 0;
  application.exec();
  return app.ExitInstance();
}
