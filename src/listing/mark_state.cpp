#include "listing/mark_state.h"

#include "document/file_document.h"
#include "listing/diza_line_set.h"
#include "listing/diza_walk.h"

namespace kv {

namespace {

constexpr std::uint32_t kFirstBodyGroup = 6;
constexpr std::uint32_t kOnlineGroup = 15;

}  // namespace

CollapseMark MarkState(FileDocument& document, const DIZA_POS& position) {
  BDizaWalk walk(document);
  const CollapseTable& collapses = document.Collapses();
  const _COLLAPSE* collapse = collapses.Innermost(position.address);
  if (collapse == nullptr) return kMarkNone;

  const Address end = collapse->end;
  auto nextLineInside = [&] {
    if (!walk.SetPosition(position) || !walk.Next()) return false;
    return walk.Position().address < end;
  };

  if (position.address != collapse->start) {
    return nextLineInside() ? kMarkVerticalLine : kMarkClosingCorner;
  }
  const std::uint32_t group = DizaLineGroup(position.line);
  if (group < kFirstBodyGroup) {
    return collapses.Depth(position.address) > 0 ? kMarkVerticalLine : kMarkNone;
  }
  if (group == kOnlineGroup) return kMarkVerticalLine;
  if (!nextLineInside()) return kMarkNone;
  return (collapse->flags & kCollapseClosed) != 0 ? kMarkClosedBox : kMarkOpenBox;
}

}  // namespace kv
