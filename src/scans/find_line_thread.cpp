// FindLineThread: the walk in units under the markup lock, and line matching.
#include "scans/find_line_thread.h"

#include "document/diza_pos.h"
#include "document/file_document.h"
#include "listing/diza.h"
#include "listing/diza_line_set.h"
#include "listing/diza_walk.h"
#include "scans/find_flags.h"
#include "scans/find_result.h"

namespace kv {

namespace {

// Groups kDizaString through kDizaData are the body lines (string, dump, code, data).
bool IsBodyLine(std::uint32_t group) { return group >= kDizaString && group <= kDizaData; }

}  // namespace

FindLineThread::~FindLineThread() { Join(); }

bool FindLineThread::Prepare() {
  return matcher_.Compile(pattern_, (flags_ & kFindMatchCase) != 0) == LinePatternStatus::kOk;
}

// Returns whether text matched, so that the caller can tell whether a body text has already given
// a result.
bool FindLineThread::Try(const DIZA_POS& position, const StringW& text) {
  if (!matcher_.Match(text)) return false;
  result_.AddResult(position, text, matcher_.MatchStart(), matcher_.MatchLength());
  return true;
}

void FindLineThread::MatchLine(const DIZA_POS& position) {
  // A line with no text is skipped.
  if (!MakeWalkLineText(document_, position, &line_)) return;
  const std::uint32_t group = DizaLineGroup(position.line);
  bool matched = false;
  if (IsBodyLine(group)) {
    const bool code = group == kDizaCode;
    if ((code && (flags_ & kFindCodeLines) != 0) || (!code && (flags_ & kFindDataLines) != 0)) {
      matched = Try(position, line_.text);
    }
  }
  if ((flags_ & kFindComments) == 0) return;
  // The on-line comment beside a body line is tried only when the body text did not match, so a
  // body line adds at most one result here.
  if (!matched && IsBodyLine(group) && !line_.online.empty()) Try(position, line_.online);
  // These groups are not body lines, so their own text is tried only under the comments flag.
  if (group == kDizaComment || group == kDizaName || group == kDizaOnline) Try(position, line_.text);
}

bool FindLineThread::SearchDown() {
  DIZA_POS next = kEmptyPosition;
  bool started = false;
  while (true) {
    // The guard and the walker live for one unit; the lock is released at the end of each pass so
    // that edits can run between units.
    LockGuard markup(document_.MarkupLock());
    BBDizaWalk walk(document_);
    if (!started) {
      started = true;
      // True means the range was walked to its end; false is returned only when StopAt cancels.
      if (!walk.SetAddress(subStart_)) return true;
    } else if (!walk.SetPosition(next)) {
      return true;
    }
    for (int n = 0; n < kLinesPerUnit; ++n) {
      const DIZA_POS position = walk.Position();
      if (position.IsEmpty() || position.address >= subEnd_) return true;
      MatchLine(position);
      if (StopAt(position.address)) return false;
      if (!walk.Next()) return true;
    }
    // Only the position is kept across units; the next unit places a fresh walker on it, which
    // copes with a position that an edit has made stale.
    next = walk.Position();
  }
}

bool FindLineThread::SearchUp() {
  DIZA_POS next = kEmptyPosition;
  bool started = false;
  while (true) {
    LockGuard markup(document_.MarkupLock());
    BBDizaWalk walk(document_);
    if (!started) {
      started = true;
      // The last line whose address lies below the sub-range end.
      if (!walk.SetAddress(subEnd_ - 1)) return true;
      // Several lines can share an address, so the walker steps forward while the next line stays
      // below subEnd_ and does not drop to a lower address, then returns to the last such line.
      while (true) {
        const DIZA_POS here = walk.Position();
        if (!walk.Next() || walk.Position().address >= subEnd_ || walk.Position().address < here.address) {
          walk.SetPosition(here);
          break;
        }
      }
    } else if (!walk.SetPosition(next)) {
      return true;
    }
    for (int n = 0; n < kLinesPerUnit; ++n) {
      const DIZA_POS position = walk.Position();
      // Walking up ends at the first line whose address is below the sub-range start.
      if (position.IsEmpty() || position.address < subStart_) return true;
      MatchLine(position);
      if (StopAt(position.address)) return false;
      if (!walk.Prev()) return true;
    }
    next = walk.Position();
  }
}

}  // namespace kv
