/*
 * Computes docked pane rectangles by peeling each visible child from index 1 on off one edge of a
 * shrinking remainder, and gives the child at index 0 whatever is left. Sizes are kept as
 * fixed-point fractions of kFractionOne of the client extent, and helpers convert between
 * fractions, pixel sizes, divider drags and splitter positions. The file window's layout is read
 * from and written to the UI options, and TabShade hands out a lighter colour for each tab of a
 * kind.
 */
#include "session/pane_layout.h"

#include <algorithm>

#include "config/options.h"

namespace kv {

namespace {

// Takes size (and then the divider) off remainder at edge; returns the
// pane's and the divider's rectangles.
PanePlace TakeEdge(PaneRect& remainder, DockEdge edge, int size, int divider) {
  PanePlace place;
  place.placed = true;
  const int room = IsHorizontalDock(edge) ? remainder.Width() : remainder.Height();
  // The size is clamped to the room, then the divider to what is left: room 100, size 150 and
  // divider 4 give a pane of 100 and a divider of 0.
  size = std::clamp(size, 0, std::max(room, 0));
  divider = std::clamp(divider, 0, std::max(room - size, 0));
  place.pane = remainder;
  place.divider = remainder;
  switch (edge) {
    case DockEdge::kTop:
      // The pane sits at the top with the divider under it, and the remainder starts below the
      // divider; the other edges mirror this.
      place.pane.bottom = remainder.top + size;
      place.divider.top = place.pane.bottom;
      place.divider.bottom = place.divider.top + divider;
      remainder.top = place.divider.bottom;
      break;
    case DockEdge::kBottom:
      place.pane.top = remainder.bottom - size;
      place.divider.bottom = place.pane.top;
      place.divider.top = place.divider.bottom - divider;
      remainder.bottom = place.divider.top;
      break;
    case DockEdge::kLeft:
      place.pane.right = remainder.left + size;
      place.divider.left = place.pane.right;
      place.divider.right = place.divider.left + divider;
      remainder.left = place.divider.right;
      break;
    case DockEdge::kRight:
      place.pane.left = remainder.right - size;
      place.divider.right = place.pane.left;
      place.divider.left = place.divider.right - divider;
      remainder.right = place.divider.left;
      break;
  }
  return place;
}

}  // namespace

std::vector<PanePlace> RelayoutPanes(const PaneRect& client, std::span<const DockedPane> children) {
  std::vector<PanePlace> places(children.size());
  PaneRect remainder = client;
  // Index 0 is the fill pane and is skipped here; earlier children take their edges first, so
  // later ones get less room.
  for (std::size_t i = 1; i < children.size(); ++i) {
    const DockedPane& child = children[i];
    if (!child.visible) continue;
    // The extent is that of the whole client, not of the remainder, so fractions stay relative to
    // the full window.
    const int extent = IsHorizontalDock(child.edge) ? client.Width() : client.Height();
    // A drag size wins, then the natural size, then the fraction. The minimum is applied after,
    // but TakeEdge can still cut the size down to the room.
    int size = child.dragSize >= 0                   ? child.dragSize
               : child.fraction == kNaturalSize ? child.natural
                                                : SizeOfFraction(child.fraction, extent);
    size = std::max(size, child.minimum);
    places[i] = TakeEdge(remainder, child.edge, size, child.divider);
  }
  // Hidden children keep the default place with placed false.
  if (!children.empty() && children[0].visible) {
    places[0].pane = remainder;
    places[0].placed = true;
  }
  return places;
}

int SizeOfFraction(std::int32_t fraction, int extent) {
  // The product is taken in 64 bits, and negative inputs count as 0: half of kFractionOne with an
  // extent of 800 gives 400.
  return static_cast<int>(static_cast<std::int64_t>(std::max(fraction, 0)) * std::max(extent, 0) / kFractionOne);
}

std::int32_t FractionOfSize(int size, int extent, std::int32_t maxFraction) {
  if (extent <= 0) return 0;
  // Integer division truncates, so a round trip through SizeOfFraction can lose a pixel.
  const std::int64_t fraction = static_cast<std::int64_t>(std::max(size, 0)) * kFractionOne / extent;
  return static_cast<std::int32_t>(std::min<std::int64_t>(fraction, maxFraction));
}

int DraggedSize(int start, int towardsRemainder, int extent, std::int32_t maxFraction) {
  // The drag is limited to maxFraction of the extent and never goes below 0.
  return std::clamp(start + towardsRemainder, 0, SizeOfFraction(maxFraction, extent));
}

// Positive means the pane grows: moving a bottom pane's divider up (negative dy) gives a positive
// result.
int MovementTowardsRemainder(DockEdge edge, int dx, int dy) {
  switch (edge) {
    case DockEdge::kTop:
      return dy;
    case DockEdge::kBottom:
      return -dy;
    case DockEdge::kLeft:
      return dx;
    case DockEdge::kRight:
      return -dx;
  }
  return 0;
}

int SplitPosition(int extent, std::int32_t fraction) {
  // The splitter bar's thickness is excluded from the room the fraction divides.
  return SizeOfFraction(std::clamp(fraction, 0, kFractionOne), std::max(extent - kSplitterBar, 0));
}

std::int32_t SplitFraction(int position, int extent) {
  const int room = extent - kSplitterBar;
  if (room <= 0) return 0;
  return FractionOfSize(std::clamp(position, 0, room), room, kFractionOne);
}

std::uint32_t TabShade::Make(int kind) {
  // Past 255 the shade would spill into the next channel; the last shade stays.
  const std::uint32_t s = static_cast<std::uint32_t>(std::min(shade_, 255));
  shade_ += kStep;
  // Red is the low byte and blue the third byte.
  const auto rgb = [](std::uint32_t r, std::uint32_t g, std::uint32_t b) { return r | (g << 8) | (b << 16); };
  switch (kind) {
    case 0:
      return rgb(s, s, 255);
    case 1:
      return rgb(255, 255, s);
    default:
      return rgb(s, 255, s);
  }
}

FileLayout ReadFileLayout(const Options& options) {
  const OptionsUI& ui = options.UI;
  FileLayout layout;
  layout.sideShow = ui.FileSidePaneShow.Value();
  layout.sideRight = ui.FileSidePaneSide.Index() == 1;
  layout.sideSize = ui.FileSidePaneSize.Value();
  layout.lowShow = ui.FileLowPaneShow.Value();
  layout.lowSize = ui.FileLowPaneSize.Value();
  layout.lowSplit = ui.FileLowPaneSplit.Value();
  layout.mainSplit = ui.FileMainPaneSplit.Value();
  return layout;
}

void WriteFileLayout(const FileLayout& layout, Options& options) {
  OptionsUI& ui = options.UI;
  const auto store = [](PInt& property, int value) {
    // Each stored size is clamped to the property's range.
    property.Set(std::clamp(value, property.Minimum(), property.Maximum()));
  };
  ui.FileSidePaneShow.Set(layout.sideShow);
  store(ui.FileSidePaneSize, layout.sideSize);
  ui.FileLowPaneShow.Set(layout.lowShow);
  store(ui.FileLowPaneSize, layout.lowSize);
  store(ui.FileLowPaneSplit, layout.lowSplit);
  store(ui.FileMainPaneSplit, layout.mainSplit);
}

// The fraction is divided by 100 with halves rounded up, and negative fractions count as 0: 1250
// gives 13.
int PercentOfFraction(std::int32_t fraction) { return (std::max(fraction, 0) + 50) / 100; }

}  // namespace kv
