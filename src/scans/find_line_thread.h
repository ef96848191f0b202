// FindLineThread: the line find, over the text of the listing lines.
//
// The listing is walked line by line with the walker that does not skip
// collapses (lines hidden in closed collapses are searched too), downward
// from the first line at the sub-range start while the line's address is
// below the sub-range end, or upward from the last line below the sub-range
// end while the address is at or above the sub-range start. A line is
// matched by its texts as the listing shows them:
//   - a body line (string, dump, code, data): its instruction or data text,
//     when the code lines flag is set and it is code, or the data lines flag
//     is set and it is not;
//   - with the comments flag: when its body text did not match, the on-line
//     comment shown beside the body line; a line comment, name or further
//     on-line comment line by its own text.
// Each text that matches adds a result at the line's position with the
// match's start and length (0 and 0 for a negated pattern); a second match
// of the same line keeps the first result.
//
// The markup lock is taken for a short unit of lines and released between
// units, so edits and page fills interleave with the find; each unit starts
// by placing the walker on its position again, which normalises a position
// that an edit made stale. The cancel flag is looked at after every line.
// The pattern is compiled into the find's own matcher (a second find of the
// same slot never shares match state with this one).
#pragma once

#include "listing/walk_line_text.h"
#include "scans/find_thread.h"
#include "scans/line_pattern.h"

namespace kv {

struct DIZA_POS;

class FindLineThread : public BFindThread {
 public:
  // Lines matched per hold of the markup lock.
  static constexpr int kLinesPerUnit = 64;

  using BFindThread::BFindThread;
  ~FindLineThread() override;

 protected:
  bool Prepare() override;
  bool SearchUp() override;
  bool SearchDown() override;

 private:
  // Matches the line at position (markup lock held).
  void MatchLine(const DIZA_POS& position);
  bool Try(const DIZA_POS& position, const StringW& text);

  LinePattern matcher_;
  WalkLineText line_;
};

}  // namespace kv
