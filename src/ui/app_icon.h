// The program's icon, painted at start (the same drawing as the installed
// share/korvane.svg): a listing page with its address column, code lines in
// the listing's colours and a bookmark flag. Interface thread.
#pragma once

#include <QIcon>

namespace kv::ui {

QIcon AppIcon();

}  // namespace kv::ui
