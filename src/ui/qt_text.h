// Text between the core and Qt: the core's wide strings are UTF-16 as
// char16_t, QString is UTF-16 too, so the conversions copy the units as they
// are. Any thread.
#pragma once

#include <QString>

#include "foundation/strings.h"

namespace kv::ui {

inline QString ToQString(std::u16string_view text) {
  return QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
}

inline StringW ToStringW(const QString& text) {
  StringW result;
  result.assign(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size()));
  return result;
}

}  // namespace kv::ui
