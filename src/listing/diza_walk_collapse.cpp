// DizaWalk: the walk that shows a closed collapse as the lines of its first
// address.
//
// Going down from the start of a closed collapse continues at its end (or at
// the next line start after it when the end lies in a gap or inside a line);
// going up onto the end of a closed collapse continues at its start. Any
// line start a step reaches that still lies inside a closed collapse (nested
// or overlapping collapses, a collapse ending in a gap) is moved out of it:
// forward past the collapse's end, backward to the collapse's start, until no
// closed collapse hides it. Each move goes strictly past the collapse it
// leaves, so the loops end.
#include "document/file_document.h"
#include "listing/diza_walk.h"

namespace kv {

DizaWalk::DizaWalk(FileDocument& document) : BDizaWalk(document) {}

DizaWalk::~DizaWalk() = default;

Address DizaWalk::NextLineStart() {
  const Address address = position_.address;
  if (address == kNoAddress || table_ == nullptr) return kNoAddress;
  const CollapseTable& collapses = document_->Collapses();
  if (collapses.IsClosed(address)) {
    const Address end = collapses.EndOf(address);
    if (end > address) return ShownFrom(LineStartFrom(end));
  }
  return ShownFrom(BBDizaWalk::NextLineStart());
}

Address DizaWalk::PrevLineStart() {
  const Address address = position_.address;
  if (address == kNoAddress || table_ == nullptr) return kNoAddress;
  const Address start = document_->Collapses().StartOfClosedEndingAt(address);
  return Shown(start != kNoAddress ? start : BBDizaWalk::PrevLineStart());
}

Address DizaWalk::Shown(Address lineStart) {
  const CollapseTable& collapses = document_->Collapses();
  while (lineStart != kNoAddress) {
    const Address hider = collapses.ClosedAround(lineStart);
    if (hider == kNoAddress) break;
    lineStart = hider;
  }
  return lineStart;
}

Address DizaWalk::ShownFrom(Address address) {
  const CollapseTable& collapses = document_->Collapses();
  while (address != kNoAddress) {
    const Address hider = collapses.ClosedAround(address);
    if (hider == kNoAddress) break;
    const Address end = collapses.EndOf(hider);
    address = end > address ? LineStartFrom(end) : kNoAddress;
  }
  return address;
}

}  // namespace kv
