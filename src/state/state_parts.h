// The snapshot of a state as parts: each kind of markup is cut into blobs of
// about kPartBytes, and every blob ends with the hash of what precedes it, so
// a part damaged inside the database (where SQLite checks nothing) is found
// before any of it is used.
//
// Records, little-endian: regions, strings, history: address (8), value (4);
// collapses, references: start (8), end (8), value (4); names, comments,
// bookmarks: address (8), value (4), length in UTF-16 units (4), the units.
// A part holds whole records. The decoder checks every length against the
// part and throws StateDamage on anything that does not fit.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "state/markup_snapshot.h"

namespace kv {

class StateDamage : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Part kinds; the numbers are stored.
enum class PartKind : std::int32_t {
  kRegions = 1,
  kNames,
  kLineComments,
  kOnlineComments,
  kBookmarks,
  kCollapses,
  kStrings,
  kReferences,
  kHistory,
};

inline constexpr std::size_t kPartBytes = 1 << 22;

using PartSink = std::function<void(PartKind kind, std::int32_t index, std::string_view part)>;

// Calls sink for every part of snapshot, kind after kind.
void EncodeParts(const MarkupSnapshot& snapshot, const PartSink& sink);
// Makes room in snapshot for the records of a kind whose parts hold bytes
// without their hashes (records of fixed size only: the others grow).
void ReserveRecords(PartKind kind, std::int64_t bytes, MarkupSnapshot& snapshot);
// Adds the records of one part to snapshot; throws StateDamage.
void DecodePart(PartKind kind, std::string_view part, MarkupSnapshot& snapshot);

}  // namespace kv
