/*
 * Walks the text/pattern pairs, cuts each text at its "(", joins its trimmed globs with spaces and
 * stops at an empty pair, so kOpenFileFilter becomes "All (*);;Executable (*.exe *.dll)".
 */
#include "ui/file_filter.h"

#include <QStringList>

namespace kv::ui {

QString QtFileFilter(const QString& pairs) {
  const QStringList parts = pairs.split(u'|');
  QStringList filters;
  // A last part with no partner is ignored.
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QString text = parts[i];
    const QString& patterns = parts[i + 1];
    if (text.isEmpty() && patterns.isEmpty()) break;
    const qsizetype paren = text.indexOf(u'(');
    if (paren >= 0) text.truncate(paren);
    QStringList globs = patterns.split(u';', Qt::SkipEmptyParts);
    for (QString& glob : globs) {
      glob = glob.trimmed();
      if (glob == "*.*") glob = "*";
    }
    filters << QString("%1 (%2)").arg(text.trimmed(), globs.join(u' '));
  }
  return filters.join(";;");
}

}  // namespace kv::ui
