// The open-file dialog's file-type filter in Qt's form.
//
// The program keeps its filters in the pairs form "Text(*.a)|*.a|...||";
// Qt's file dialog takes "Text (*.a *.b);;...". "*.*" means every file, which
// on Linux, where names need no dot, is "*". Any thread.
#pragma once

#include <QString>

namespace kv::ui {

inline constexpr char16_t kOpenFileFilter[] = u"All(*.*)|*.*|Executable(*.exe;*.dll)|*.exe;*.dll||";

QString QtFileFilter(const QString& pairs);

}  // namespace kv::ui
