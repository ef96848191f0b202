/*
 * Keeps the ShowAs pane's rows in step with the listing cursor. Follow and Refresh reset the line
 * cache and call Make, which rebuilds the rows under the markup lock from the body line at the
 * stored address. Key passes a character to that line. When the line applies a change, Key sends
 * it and rebuilds the rows. current_ is kept inside the rows, or -1 when there are none.
 */
#include "session/show_as_pane_state.h"

#include <algorithm>

#include "document/file_document.h"
#include "listing/diza_line.h"
#include "listing/show_as_record.h"
#include "platform/lock.h"

namespace kv {
namespace {

bool IsBodyWord(std::uint32_t line) {
  // The top four bits hold the line's group; only groups 6 through 14 are body lines that can make
  // rows.
  const std::uint32_t group = line >> 28;
  return group >= 6 && group <= 14;
}

}  // namespace

void ShowAsPaneState::Clear() {
  rows_.Clear();
  cache_ = DizaLineCache();
  position_ = DIZA_POS{};
  current_ = -1;
}

void ShowAsPaneState::SetCurrent(int row) {
  current_ = rows_.Count() == 0 ? -1 : std::clamp(row, 0, rows_.Count() - 1);
}

void ShowAsPaneState::Make(FileDocument& document) {
  rows_.Clear();
  current_ = -1;
  if (position_.address == kNoAddress || !IsBodyWord(position_.line)) return;
  LockGuard markup(document.MarkupLock());
  DizaTable* table = DizaTable::Of(document);
  BDizaBodyLine* line = table != nullptr ? table->BodyLineAt(position_.address, &cache_) : nullptr;
  if (line == nullptr) return;
  const int current = line->ShowAsRows(rows_);
  SetCurrent(current);
}

bool ShowAsPaneState::Follow(FileDocument& document, const DIZA_POS& position) {
  // At the same address with rows already made nothing is rebuilt, so the byte order the line
  // shows is kept.
  if (position.address == position_.address && rows_.Count() > 0) return false;
  const bool had = rows_.Count() > 0;
  cache_ = DizaLineCache();
  position_ = position;
  Make(document);
  // The rows changed when old rows were dropped or new ones appeared.
  return had || rows_.Count() > 0;
}

void ShowAsPaneState::Refresh(FileDocument& document) {
  cache_ = DizaLineCache();
  Make(document);
}

ShowAsPaneState::KeyResult ShowAsPaneState::Key(FileDocument& document, char16_t character) {
  if (current_ < 0 || current_ >= rows_.Count()) return KeyResult::kNothing;
  bool apply = false;
  {
    LockGuard markup(document.MarkupLock());
    DizaTable* table = DizaTable::Of(document);
    BDizaBodyLine* line = table != nullptr ? table->BodyLineAt(position_.address, &cache_) : nullptr;
    if (line == nullptr) return KeyResult::kNothing;
    const int row = current_;
    apply = line->ShowAsClick(rows_, position_, row, character);
    if (!apply) {
      SetCurrent(row);
      return character == kShowAsEnter ? KeyResult::kRepaint : KeyResult::kNothing;
    }
  }
  // The window takes the markup lock itself and repaints the listing.
  const SHOWAS_DATA row = *rows_.At(current_);
  const int chosen = current_;
  if (!SendShowAsChange(document, row)) return KeyResult::kNothing;
  Refresh(document);
  // After the rebuild the chosen row stays selected if the new rows still reach it; otherwise the
  // selection Make picked stays.
  SetCurrent(rows_.Count() > chosen ? chosen : current_);
  return KeyResult::kApplied;
}

}  // namespace kv
