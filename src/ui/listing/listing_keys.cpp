/*
 * Keeps the loaded key table in a function-local optional; until SetListingKeyTable stores one,
 * ListingKeyTable returns KeyTable::Default().
 */
#include "ui/listing/listing_keys.h"

#include <optional>

namespace kv::ui {
namespace {

std::optional<KeyTable>& Loaded() {
  static std::optional<KeyTable> table;
  return table;
}

}  // namespace

void SetListingKeyTable(KeyTable table) { Loaded() = std::move(table); }

const KeyTable& ListingKeyTable() { return Loaded() ? *Loaded() : KeyTable::Default(); }

}  // namespace kv::ui
