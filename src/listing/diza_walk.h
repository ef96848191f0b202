// BBDizaWalk, BDizaWalk, DizaWalk: the walkers that produce the listing one
// display line at a time.
//
// The listing is not stored as lines. A walker stands on one line position
// (DIZA_POS: an address and a line word) with the line set of that address,
// and moves one display line down (Next) or up (Prev): first across the lines
// of the address (line comments, names, the body line, on-line comment
// lines), then to the next or previous line start. Line starts come from the
// line kinds through the region table; the gap between two segments is
// stepped over (the line after a segment's last line is the next segment's
// first line). Both ends of the listing give the empty position; Down and Up
// never leave the walker there.
//
// Invariants:
//  - The walker's position is empty or a line of its line set, at a line
//    start of the listing. SetAddress and SetPosition normalise whatever they
//    are given: an address between lines moves to the start of its line, an
//    address in a gap to the next segment's first line, an index that no
//    longer fits its group to the first line of the address.
//  - Going back from a code line start A inside its region returns a line
//    that ends exactly at A. The line start of A - 1 found by decoding forward
//    from at most 241 bytes back can belong to another chain of instructions
//    than the one that reached A (a long run of a repeated byte keeps both
//    chains apart); then the longest instruction that ends at A is taken
//    instead, so a walk back retraces the walk down that reached A. Across a
//    region's end (and for SetLastLine) nothing ties the line to a later one:
//    there the line start is the decode's alone, as for SetAddress.
//  - DizaWalk shows a closed collapse as the lines of its first address only:
//    no position it reaches lies inside a closed collapse (after start, before
//    end). Nested or overlapping closed collapses hide everything any of
//    them covers.
//
// Locking: BBDizaWalk takes no lock; its caller holds the document's markup
// lock (or walks a document no other thread changes). BDizaWalk and DizaWalk
// hold the markup lock from construction to destruction, so a walker is made
// for one short task (one page fill, one scroll step) and then destroyed.
// They hold the name lock as well (after the markup lock, as the lock order
// says): every line asks for names, and a lock the thread already holds costs
// nothing to enter again.
#pragma once

#include <cstdint>

#include "document/diza_pos.h"
#include "foundation/types.h"
#include "listing/diza.h"
#include "listing/diza_line_set.h"
#include "platform/lock.h"

namespace kv {

class BDizaBodyLine;
class FileDocument;

class BBDizaWalk {
 public:
  explicit BBDizaWalk(FileDocument& document);
  BBDizaWalk(const BBDizaWalk&) = delete;
  BBDizaWalk& operator=(const BBDizaWalk&) = delete;

  // The start of the body line before / after the current address, or -1.
  virtual Address PrevLineStart();
  virtual Address NextLineStart();
  virtual ~BBDizaWalk();

  FileDocument& Document() const { return *document_; }
  const DIZA_POS& Position() const { return position_; }
  const DizaLineSet& LineSet() const { return set_; }
  bool IsEmpty() const { return position_.IsEmpty(); }

  // The body line object of the current address (its region's kind, moved
  // to the address), or null. The walker keeps one line object for the
  // region it walks and uses it for its own line lengths too, so a listing
  // that makes the text of every line it walks decodes each line once. The
  // object stays the walker's and is valid until the walker moves.
  BDizaBodyLine* BodyLine();

  // Whether the on-line comment lines are walked (true unless set): the
  // listing leaves them out while its window is not shown.
  void SetOnlineLines(bool shown) { onlineLines_ = shown; }

  // The first line of the line that holds address. Below the first segment
  // the walk starts at the first line, in a gap at the next segment's first
  // line; at or past the end of the address space the position is empty.
  // True when the walker stands on a line.
  bool SetAddress(Address address);
  // Stands on position, normalised (see the class comment).
  bool SetPosition(const DIZA_POS& position);
  // The first line of the listing, the last line of the listing.
  bool SetFirstLine();
  bool SetLastLine();

  // One display line down / up; false (and the empty position) past the end
  // of the listing, false and no move on the empty position.
  bool Next();
  bool Prev();
  // n steps of Next (Up: of Prev); a negative n goes the other way. The walk
  // stops on the last line it reached; returns the steps made.
  std::int32_t Down(std::int32_t n);
  std::int32_t Up(std::int32_t n);

 protected:
  // The line start as this walker shows it: DizaWalk moves an address hidden
  // in a closed collapse to the collapse's start.
  virtual Address Shown(Address lineStart);

  // The algorithms of PrevLineStart and NextLineStart from any address.
  Address PrevLineStartOf(Address address);
  Address NextLineStartOf(Address address);
  // The first line start at or after address (the start of the next line
  // when address lies inside a line), or -1.
  Address LineStartFrom(Address address);
  // The first region record at or after address (end marks skipped), or -1.
  Address RegionAtOrAfter(Address address) const;

  FileDocument* document_;
  DizaTable* table_;
  DIZA_POS position_;
  DizaLineSet set_;
  DizaLineCache lines_;

 private:
  // Takes the line set of lineStart and stands on its first (last) line;
  // false and the empty position when it has none.
  bool Enter(Address lineStart, bool last);
  void MakeEmpty();
  // A code line start P before A whose instruction does not end at A: the
  // longest instruction of the same region that does, or P.
  Address TileCodeLine(Address p, Address a);

  bool onlineLines_ = true;
};

class BDizaWalk : public BBDizaWalk {
 public:
  explicit BDizaWalk(FileDocument& document);
  ~BDizaWalk() override;

 private:
  LockGuard markup_;
  LockGuard names_;
};

class DizaWalk : public BDizaWalk {
 public:
  explicit DizaWalk(FileDocument& document);
  ~DizaWalk() override;

  Address PrevLineStart() override;
  Address NextLineStart() override;

 protected:
  Address Shown(Address lineStart) override;

 private:
  // The first line start at or after address that no closed collapse hides.
  Address ShownFrom(Address address);
};

}  // namespace kv
