#include "session/pane_layout.h"

#include <gtest/gtest.h>

#include "config/options.h"

namespace kv {
namespace {

DockedPane Docked(DockEdge edge, std::int32_t fraction, int divider = 0, int minimum = 0, int natural = 0) {
  DockedPane pane;
  pane.edge = edge;
  pane.fraction = fraction;
  pane.divider = divider;
  pane.minimum = minimum;
  pane.natural = natural;
  return pane;
}

// The file window's order: main fills, bar on top, status at the bottom, low
// pane at the bottom, side pane left. The bars span the width, the low pane
// spans it above the status, the side pane sits between bar and low pane.
TEST(PaneLayout, CreationOrderDecidesWhoSpans) {
  const PaneRect client{0, 0, 1000, 800};
  std::vector<DockedPane> panes = {
      Docked(DockEdge::kTop, kNaturalSize),             // fills
      Docked(DockEdge::kTop, kNaturalSize, 0, 0, 30),   // button bar
      Docked(DockEdge::kBottom, kNaturalSize, 0, 0, 20),  // status
      Docked(DockEdge::kBottom, 2000, 5),               // low pane, 20 %
      Docked(DockEdge::kLeft, 2500, 5, 18),             // side pane, 25 %
  };
  std::vector<PanePlace> places = RelayoutPanes(client, panes);
  EXPECT_EQ(places[1].pane, (PaneRect{0, 0, 1000, 30}));
  EXPECT_EQ(places[2].pane, (PaneRect{0, 780, 1000, 800}));
  EXPECT_EQ(places[3].pane, (PaneRect{0, 620, 1000, 780})) << "20 % of the whole height";
  EXPECT_EQ(places[3].divider, (PaneRect{0, 615, 1000, 620}));
  EXPECT_EQ(places[4].pane, (PaneRect{0, 30, 250, 615})) << "25 % of the whole width";
  EXPECT_EQ(places[4].divider, (PaneRect{250, 30, 255, 615}));
  EXPECT_EQ(places[0].pane, (PaneRect{255, 30, 1000, 615}));

  // On the right the filler starts at the left edge.
  panes[4].edge = DockEdge::kRight;
  places = RelayoutPanes(client, panes);
  EXPECT_EQ(places[4].pane, (PaneRect{750, 30, 1000, 615}));
  EXPECT_EQ(places[4].divider, (PaneRect{745, 30, 750, 615}));
  EXPECT_EQ(places[0].pane, (PaneRect{0, 30, 745, 615}));

  // Hidden: no space, nothing placed; its height goes to the filler and the
  // side pane.
  panes[3].visible = false;
  places = RelayoutPanes(client, panes);
  EXPECT_FALSE(places[3].placed);
  EXPECT_EQ(places[4].pane.bottom, 780);
  EXPECT_EQ(places[0].pane.bottom, 780);

  // 0 %: only the minimum (the tab strip) and the divider.
  panes[4].fraction = 0;
  places = RelayoutPanes(client, panes);
  EXPECT_EQ(places[4].pane.Width(), 18);
  EXPECT_EQ(places[4].divider.Width(), 5);
  EXPECT_EQ(places[0].pane.right, 1000 - 18 - 5);
}

// A pane never takes more than is left, and a divider only what remains
// after it; a drag size overrides the fraction.
TEST(PaneLayout, SizesStopAtTheRemainder) {
  const PaneRect client{0, 0, 100, 100};
  std::vector<DockedPane> panes = {
      Docked(DockEdge::kTop, kNaturalSize),
      Docked(DockEdge::kTop, kNaturalSize, 0, 0, 70),
      Docked(DockEdge::kBottom, 5000, 4, 0),
      Docked(DockEdge::kLeft, kNaturalSize, 0, 500),
  };
  std::vector<PanePlace> places = RelayoutPanes(client, panes);
  EXPECT_EQ(places[2].pane, (PaneRect{0, 70, 100, 100})) << "50 % wanted, 30 left";
  EXPECT_EQ(places[2].divider.Height(), 0);
  EXPECT_EQ(places[3].pane.Height(), 0);
  EXPECT_EQ(places[3].pane.Width(), 100) << "the minimum is capped by the room";
  EXPECT_EQ(places[0].pane.Width(), 0);

  panes[1].natural = 10;
  panes[2].dragSize = 7;
  places = RelayoutPanes(client, panes);
  EXPECT_EQ(places[2].pane, (PaneRect{0, 93, 100, 100}));
  EXPECT_EQ(places[2].divider, (PaneRect{0, 89, 100, 93}));
  EXPECT_TRUE(RelayoutPanes(client, {}).empty());
}

TEST(PaneLayout, DragClampAndStoredFraction) {
  struct Case {
    DockEdge edge;
    int dx, dy, start, extent;
    std::int32_t maxFraction;
    int size;
  } const cases[] = {
      {DockEdge::kLeft, 30, 99, 100, 1000, 8000, 130},    // right grows a left pane
      {DockEdge::kRight, 30, 0, 100, 1000, 8000, 70},     // and shrinks a right one
      {DockEdge::kBottom, 0, -50, 100, 500, 8000, 150},   // up grows a bottom pane
      {DockEdge::kTop, 0, -500, 100, 500, 8000, 0},       // stops at 0
      {DockEdge::kLeft, 5000, 0, 100, 1000, 8000, 800},   // stops at the maximum
      {DockEdge::kRight, -5000, 0, 100, 1000, 5000, 500},
  };
  for (const Case& c : cases) {
    const int moved = MovementTowardsRemainder(c.edge, c.dx, c.dy);
    EXPECT_EQ(DraggedSize(c.start, moved, c.extent, c.maxFraction), c.size)
        << static_cast<int>(c.edge) << " " << c.dx << "," << c.dy;
  }
  EXPECT_EQ(FractionOfSize(250, 1000, 8000), 2500);
  EXPECT_EQ(FractionOfSize(333, 999, 8000), 3333);
  EXPECT_EQ(FractionOfSize(900, 1000, 8000), 8000) << "clamped to the maximum";
  EXPECT_EQ(FractionOfSize(10, 0, 8000), 0) << "no extent yet";
  EXPECT_EQ(SizeOfFraction(2500, 1000), 250);
  EXPECT_EQ(SizeOfFraction(kNaturalSize, 1000), 0);
  // Stored and read back, a size changes by less than a pixel.
  for (int size : {0, 1, 17, 333, 799}) {
    EXPECT_NEAR(SizeOfFraction(FractionOfSize(size, 997, kFractionOne), 997), size, 1);
  }
  EXPECT_EQ(PercentOfFraction(2849), 28);
  EXPECT_EQ(PercentOfFraction(2850), 29);
}

TEST(PaneLayout, SplitterBar) {
  EXPECT_EQ(SplitPosition(1004, 7500), 750) << "the bar is not split";
  EXPECT_EQ(SplitFraction(750, 1004), 7500);
  EXPECT_EQ(SplitFraction(-9, 1004), 0);
  EXPECT_EQ(SplitFraction(5000, 1004), kFractionOne);
  EXPECT_EQ(SplitPosition(3, 5000), 0) << "narrower than the bar";
  EXPECT_EQ(SplitFraction(1, 3), 0);
}

TEST(PaneLayout, RunningTabShade) {
  TabShade shade;
  // The low pane comes first: dump, then its three tabs, then the side tabs.
  EXPECT_EQ(shade.Dump(), 0x0000FF00u);
  EXPECT_EQ(shade.Low(), (24u << 16) | 0x00FFFFu);
  EXPECT_EQ(shade.Low(), (48u << 16) | 0x00FFFFu);
  EXPECT_EQ(shade.Low(), (72u << 16) | 0x00FFFFu);
  EXPECT_EQ(shade.Side(), 0xFF0000u | (96u << 8) | 96u);
  for (int i = 0; i < 20; ++i) shade.Side();
  EXPECT_EQ(shade.Side(), 0xFFFFFFu) << "never spills into another channel";
}

TEST(PaneLayout, LayoutOptionsRoundTrip) {
  Options options;
  FileLayout layout = ReadFileLayout(options);
  EXPECT_TRUE(layout.sideShow);
  EXPECT_FALSE(layout.sideRight);
  EXPECT_EQ(layout.sideSize, options.UI.FileSidePaneSize.Value());
  layout.sideShow = false;
  layout.sideSize = 12;
  layout.lowShow = false;
  layout.lowSize = 33;
  layout.lowSplit = 5;  // below its range: the nearest allowed value is kept
  layout.mainSplit = 44;
  layout.sideRight = true;  // the window never writes the side
  WriteFileLayout(layout, options);
  const FileLayout back = ReadFileLayout(options);
  EXPECT_FALSE(back.sideShow);
  EXPECT_EQ(back.sideSize, 12);
  EXPECT_FALSE(back.lowShow);
  EXPECT_EQ(back.lowSize, 33);
  EXPECT_EQ(back.lowSplit, options.UI.FileLowPaneSplit.Minimum());
  EXPECT_EQ(back.mainSplit, 44);
  EXPECT_FALSE(back.sideRight);
  options.UI.FileSidePaneSide.SetIndex(1);
  EXPECT_TRUE(ReadFileLayout(options).sideRight);
}

}  // namespace
}  // namespace kv
