// The key table the listing windows consult: the user's keys.txt from the
// options folder when the program loaded one, else the default table.
// Interface thread.
#pragma once

#include "config/key_table.h"

namespace kv::ui {

void SetListingKeyTable(KeyTable table);
const KeyTable& ListingKeyTable();

}  // namespace kv::ui
