// ScanRowMarks: what the scans layer adds to the rows of a listing page, the
// reference count of each body line and the find markers of both slots.
//
// The listing fills a page's rows in one walk and hands them to Mark while
// it still holds the markup lock; Mark takes the reference lock once for
// every count of the page, then each slot's result list lock once for its
// markers, as the lock order has them (markup, then reference or list lock).
// A line find's result marks the characters of the line whose position it
// names (a body line's result stands for every body line of its address); a
// hex find's result marks the bytes of each body line it overlaps. Documents
// without a reference scan or find state leave those fields as they are.
#pragma once

#include <span>

#include "listing/page_rows.h"

namespace kv {

class ScanRowMarks final : public PageRowMarks {
 public:
  void Mark(FileDocument& document, std::span<PageRow> rows) override;
};

}  // namespace kv
