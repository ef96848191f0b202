// MarkState: the collapse rule with a walker that does not fold collapses.
#include "listing/mark_state.h"

#include "document/file_document.h"
#include "listing/diza_walk.h"

namespace kv {

CollapseMark MarkState(FileDocument& document, const DIZA_POS& position) {
  BDizaWalk walk(document);
  const CollapseTable& collapses = document.Collapses();
  const _COLLAPSE* collapse = collapses.Innermost(position.address);
  if (collapse == nullptr) return kMarkNone;
  return CollapseMarkIn(collapses, *collapse, position, [&] {
    if (!walk.SetPosition(position) || !walk.Next()) return kNoAddress;
    return walk.Position().address;
  });
}

}  // namespace kv
