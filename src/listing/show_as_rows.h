// SHOWAS_DATA and ShowAsRowList: the rows of the data display pane.
//
// A row is a label, a value text and the listing position it belongs to,
// whose line word holds the region attributes the row was made with (so
// applying a row writes exactly the form it shows). The list keeps its
// records in a fixed-size cluster and its texts in a string pool, both freed
// as a whole by Clear when the rows are rebuilt. Row pointers stay valid
// until then.
#pragma once

#include <cstdint>
#include <string_view>

#include "document/diza_pos.h"
#include "foundation/memory_cluster.h"

namespace kv {

struct SHOWAS_DATA {
  const char16_t* label;
  const char16_t* value;
  DIZA_POS position;
};

class ShowAsRowList {
 public:
  static constexpr int kRowsPerBlock = 24;
  static constexpr std::size_t kTextBlockBytes = 24576;

  ShowAsRowList() : rows_(kRowsPerBlock), texts_(kTextBlockBytes) {}

  // Adds a row with copies of label and value.
  const SHOWAS_DATA& Add(std::u16string_view label, std::u16string_view value, const DIZA_POS& position);
  int Count() const { return rows_.RecordCount(); }
  // Row i, or null outside 0..Count()-1.
  const SHOWAS_DATA* At(int i) const { return rows_.At(i); }
  SHOWAS_DATA* At(int i) { return rows_.At(i); }
  void Clear();

 private:
  TMemoryCluster<SHOWAS_DATA> rows_;
  TStringMemory<char16_t> texts_;
};

}  // namespace kv
