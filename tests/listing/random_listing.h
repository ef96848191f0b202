// Random listings for the property tests: a random file with several code
// and data segments (in address order or added shuffled), random makes of
// every kind (data makers with random formats and collapses, closed ones when
// asked), random comments, names, on-line comments and collapses laid over
// the line starts of a walk, and the walk down from the first line.
#pragma once

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "listing/b_maker_data.h"
#include "listing/b_maker_stringz.h"
#include "listing/maker_byteline.h"
#include "listing/maker_code.h"
#include "listing/maker_dump.h"
#include "random_bytes.h"
#include "walk_test_support.h"

namespace kv::testing_walk {

using testing_random::RandomBytes;

struct Segment {
  bool code;
  Address start;
  std::int64_t size;
  Address End() const { return start + size; }
};

inline std::vector<Segment> RandomSegments(std::mt19937& rng) {
  std::vector<Segment> segments;
  Address at = 0x10000;
  const int count = 3 + static_cast<int>(rng() % 3);
  for (int i = 0; i < count; ++i) {
    const std::int64_t size = 0x40 + static_cast<std::int64_t>(rng() % 0x3C0);
    segments.push_back({rng() % 2 == 0, at, size});
    at += size + ((rng() % 3) == 0 ? 0 : 0x10 + static_cast<std::int64_t>(rng() % 0x100));
  }
  return segments;
}

// A document over random bytes with random code and data segments, added in
// address order or shuffled.
inline std::unique_ptr<MakerDocument> RandomDocument(std::mt19937& rng, std::vector<Segment>* segments, bool shuffled) {
  *segments = RandomSegments(rng);
  std::int64_t fileSize = 0;
  for (const Segment& s : *segments) fileSize += s.size;
  auto doc = std::make_unique<MakerDocument>(RandomBytes(rng, static_cast<std::size_t>(fileSize)), 32);
  if (!doc->Started()) return nullptr;
  std::vector<std::size_t> order(segments->size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  if (shuffled) std::shuffle(order.begin(), order.end(), rng);
  std::int64_t offset = 0;
  for (std::size_t i : order) {
    const Segment& s = (*segments)[i];
    if (!(s.code ? doc->Code(s.start, offset, s.size) : doc->Data(s.start, offset, s.size))) return nullptr;
    offset += s.size;
  }
  return doc;
}

// closedCollapses: data makers may close the collapse they make.
inline std::unique_ptr<BMaker> RandomMaker(std::mt19937& rng, FileDocument& d, bool closedCollapses) {
  switch (rng() % 9) {
    case 0: return std::make_unique<MakerCode>(d);
    case 1: return std::make_unique<MakerDump>(d);
    case 2: return std::make_unique<MakerByteline>(d, static_cast<std::uint32_t>(1 + rng() % 40));
    case 3: return std::make_unique<MakerAsciiz>(d);
    case 4: return std::make_unique<MakerUnicode>(d);
    default: break;
  }
  std::unique_ptr<BMakerData> data;
  switch (rng() % 4) {
    case 0: data = std::make_unique<MakerByte>(d); break;
    case 1: data = std::make_unique<MakerWord>(d); break;
    case 2: data = std::make_unique<MakerDword>(d); break;
    default: data = std::make_unique<MakerQword>(d); break;
  }
  data->SetFormat(static_cast<std::uint32_t>(rng()));
  data->SetCollapse(rng() % 4 == 0);
  data->SetCollapsed(closedCollapses && rng() % 2 == 0);
  return data;
}

inline void RandomMakes(std::mt19937& rng, FileDocument& d, const std::vector<Segment>& segments, int steps,
                 bool closedCollapses) {
  const Address low = segments.front().start - 8;
  const Address span = segments.back().End() + 8 - low;
  for (int step = 0; step < steps; ++step) {
    const Address start = low + static_cast<Address>(rng() % static_cast<std::uint64_t>(span));
    const unsigned pick = rng() % 20;
    const std::int64_t count = pick < 6 ? -1 : 1 + static_cast<std::int64_t>(rng() % 300);
    RandomMaker(rng, d, closedCollapses)->Make(start, count);
  }
}

inline std::vector<DIZA_POS> WalkDown(BBDizaWalk& walk) {
  if (!walk.SetFirstLine()) return {};
  return CollectDown(walk);
}

inline void RandomAnnotations(std::mt19937& rng, FileDocument& d, const std::vector<DIZA_POS>& plain,
                       const std::vector<Segment>& segments) {
  std::vector<Address> starts;
  for (const DIZA_POS& p : plain) {
    if (IsDizaBodyGroup(DizaLineGroup(p.line))) starts.push_back(p.address);
  }
  static const char16_t* const kTexts[] = {u"one", u"two\nlines", u"a\n\nb\nc", u"x\r\ny", u"tail\n"};
  static const char16_t* const kNames[] = {u"alpha", u"beta", u"gamma", u"delta", u"eps", u"zeta"};
  int nameNumber = 0;
  for (int i = 0; i < 40; ++i) {
    const Address a = starts[rng() % starts.size()];
    switch (rng() % 3) {
      case 0: d.LineComments().SetComment(a, kTexts[rng() % 5]); break;
      case 1: d.OnlineComments().SetComment(a, kTexts[rng() % 5]); break;
      default: {
        const StringW name = StringW::Printf(u"%s_%d", kNames[rng() % 6], nameNumber++);
        d.Names().AddName(a, name.c_str());
        break;
      }
    }
  }
  // Collapses between two line starts of one segment; AddCollapse refuses
  // the ones that break its rules (and logs why).
  for (int i = 0; i < 12; ++i) {
    const std::size_t from = rng() % starts.size();
    const std::size_t length = 1 + rng() % 30;
    const Address start = starts[from];
    const Segment* segment = nullptr;
    for (const Segment& s : segments) {
      if (start >= s.start && start < s.End()) segment = &s;
    }
    const Address end = from + length < starts.size() ? std::min(starts[from + length], segment->End()) : segment->End();
    d.AddCollapse(start, end - start, rng() % 3 != 0);
  }
}

}  // namespace kv::testing_walk
