// The arithmetic of docked panes: how a parent's children share its client
// rectangle, how a divider drag is clamped and stored, where a splitter's bar
// lies, the running shade of tab colours, and the file window's layout as the
// options keep it.
//
// Children are laid out in creation order. The first one fills whatever the
// others leave; every later one takes its size from the edge it docks to
// (a fraction of the parent's whole client extent along that edge's axis, in
// 1/10000, or its natural size), never below its minimum and never above
// what is left, then the remainder shrinks by that size and by the child's
// divider. So a pane made earlier spans across the panes made after it.
// Hidden children take no space. Sizes are pixels. No locks, no threads.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace kv {

class Options;

enum class DockEdge : std::uint8_t { kTop = 0, kRight = 1, kBottom = 2, kLeft = 3 };

inline constexpr std::int32_t kFractionOne = 10000;
inline constexpr std::int32_t kNaturalSize = -1;

struct PaneRect {
  int left = 0;
  int top = 0;
  int right = 0;  // exclusive
  int bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool operator==(const PaneRect&) const = default;
};

// True for the edges whose size is a width.
inline bool IsHorizontalDock(DockEdge edge) { return edge == DockEdge::kLeft || edge == DockEdge::kRight; }

struct DockedPane {
  DockEdge edge = DockEdge::kTop;
  std::int32_t fraction = kNaturalSize;  // 1/10000 of the parent's extent
  int natural = 0;                       // used while fraction is kNaturalSize
  int minimum = 0;
  int divider = 0;  // thickness of its divider, 0 without one
  bool visible = true;
  int dragSize = -1;  // a divider drag in progress: this size in pixels
};

struct PanePlace {
  PaneRect pane;
  PaneRect divider;  // empty without a divider
  bool placed = false;
};

// The places of children (creation order) in client.
std::vector<PanePlace> RelayoutPanes(const PaneRect& client, std::span<const DockedPane> children);

// The pixel size of fraction of extent.
int SizeOfFraction(std::int32_t fraction, int extent);
// A size stored as a fraction of extent, clamped to [0, maxFraction].
std::int32_t FractionOfSize(int size, int extent, std::int32_t maxFraction);
// The size a drag gives: start grown by the movement towards the remainder,
// clamped to 0 and to maxFraction of extent.
int DraggedSize(int start, int towardsRemainder, int extent, std::int32_t maxFraction);
// How far a pointer movement (dx, dy) goes towards the remainder of a pane
// docked at edge.
int MovementTowardsRemainder(DockEdge edge, int dx, int dy);

// A splitter: the first child's extent for a split fraction of the extent
// without the bar, and the fraction a bar position stores.
inline constexpr int kSplitterBar = 4;
int SplitPosition(int extent, std::int32_t fraction);
std::int32_t SplitFraction(int position, int extent);

// The tab colours (0x00BBGGRR) of one window: a shade that starts at 0 and
// grows by 24 with each tab, whichever strip it is on.
class TabShade {
 public:
  static constexpr int kStep = 24;
  std::uint32_t Side() { return Make(0); }  // (s, s, 255)
  std::uint32_t Low() { return Make(1); }   // (255, 255, s)
  std::uint32_t Dump() { return Make(2); }  // (s, 255, s)
  int Current() const { return shade_; }

 private:
  std::uint32_t Make(int kind);
  int shade_ = 0;
};

// The file window's layout as the options keep it (percent).
struct FileLayout {
  bool sideShow = true;
  bool sideRight = false;
  int sideSize = 28;
  bool lowShow = true;
  int lowSize = 20;
  int lowSplit = 75;
  int mainSplit = 30;
};

FileLayout ReadFileLayout(const Options& options);
// Writes everything but the side (the window never changes it itself).
void WriteFileLayout(const FileLayout& layout, Options& options);
// A fraction as the options' percent, to the nearest.
int PercentOfFraction(std::int32_t fraction);

}  // namespace kv
