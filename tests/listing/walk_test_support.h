// Helpers for the walk tests: whole walks in both directions, positions and
// lines as readable text, and the document of the maker tests.
#pragma once

#include <cinttypes>
#include <cstdio>
#include <string>
#include <vector>

#include "listing/diza_walk.h"
#include "listing/walk_line_text.h"
#include "maker_test_support.h"

namespace kv::testing_walk {

using testing_maker::MakerDocument;

inline std::string Show(const DIZA_POS& position) {
  if (position.IsEmpty()) return "empty";
  char text[48];
  std::snprintf(text, sizeof text, "%" PRIX64 ":%08" PRIX32, static_cast<std::uint64_t>(position.address),
                position.line);
  return text;
}

inline std::vector<std::string> Show(const std::vector<DIZA_POS>& positions) {
  std::vector<std::string> shown;
  shown.reserve(positions.size());
  for (const DIZA_POS& position : positions) shown.push_back(Show(position));
  return shown;
}

// The tab form of the line at position ("" for the empty position).
inline std::string LineText(FileDocument& document, const DIZA_POS& position) {
  WalkLineText line;
  return MakeWalkLineText(document, position, &line) ? FormatWalkLine(line) : std::string();
}

// Every position from the walker's position on, by Next, up to limit lines;
// the walker ends on the last line.
inline std::vector<DIZA_POS> CollectDown(BBDizaWalk& walk, std::size_t limit = 1u << 20) {
  std::vector<DIZA_POS> positions;
  if (walk.IsEmpty()) return positions;
  positions.push_back(walk.Position());
  while (positions.size() < limit && walk.Down(1) == 1) positions.push_back(walk.Position());
  return positions;
}

// The same upward by Prev.
inline std::vector<DIZA_POS> CollectUp(BBDizaWalk& walk, std::size_t limit = 1u << 20) {
  std::vector<DIZA_POS> positions;
  if (walk.IsEmpty()) return positions;
  positions.push_back(walk.Position());
  while (positions.size() < limit && walk.Up(1) == 1) positions.push_back(walk.Position());
  return positions;
}

// The lines of count positions walked down from address, as tab text.
template <class Walk = DizaWalk>
std::vector<std::string> LinesFrom(FileDocument& document, Address address, std::size_t count) {
  Walk walk(document);
  walk.SetAddress(address);
  std::vector<std::string> lines;
  for (const DIZA_POS& position : CollectDown(walk, count)) lines.push_back(LineText(document, position));
  return lines;
}

}  // namespace kv::testing_walk
