// ShowAsPaneState: the rows of the "ShowAs" pane and what a key does to
// them, apart from drawing.
//
// The pane follows the listing's cursor line: when it moves to another
// address the rows are dropped, and for a body line they are made again by
// the line's kind (only data lines make rows), with the row of the line's
// current form selected. A key on the current row goes to the line kind:
// Enter on the byte-order row shows the other order (nothing is changed
// yet), Enter on a form row gives the line's region that form through the
// file window (SendShowAsChange), after which the rows are made again from
// the changed record. The line object lives in the state's own line cache,
// so the shown byte order survives until the position moves. Interface
// thread; reads take the document's markup lock.
#pragma once

#include "document/diza_pos.h"
#include "listing/diza.h"
#include "listing/show_as_rows.h"

namespace kv {

class FileDocument;

class ShowAsPaneState {
 public:
  enum class KeyResult { kNothing, kRepaint, kApplied };

  // The listing's cursor line is position; true when the rows changed.
  bool Follow(FileDocument& document, const DIZA_POS& position);
  // Makes the rows again at the same position (the markup changed).
  void Refresh(FileDocument& document);
  // character on the current row.
  KeyResult Key(FileDocument& document, char16_t character);
  void Clear();

  const ShowAsRowList& Rows() const { return rows_; }
  int Current() const { return current_; }
  // Keeps row inside the rows (-1 without rows).
  void SetCurrent(int row);
  const DIZA_POS& Position() const { return position_; }

 private:
  void Make(FileDocument& document);

  ShowAsRowList rows_;
  DizaLineCache cache_;
  DIZA_POS position_;
  int current_ = -1;
};

}  // namespace kv
