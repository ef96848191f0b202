// The row list of the data display pane.
#include "listing/show_as_rows.h"

namespace kv {

const SHOWAS_DATA& ShowAsRowList::Add(std::u16string_view label, std::u16string_view value,
                                      const DIZA_POS& position) {
  const SHOWAS_DATA row{texts_.Store(label), texts_.Store(value), position};
  return *rows_.Add(row);
}

void ShowAsRowList::Clear() {
  rows_.Clear();
  texts_.Clear();
}

}  // namespace kv
