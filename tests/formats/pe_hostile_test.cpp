// PE images that claim huge sections: copies of the sample images whose last
// section claims a gigabyte (inside a SizeOfImage raised to hold it) or
// 0x7FFFFFFF bytes (past the image). The first keeps its gigabyte as one
// listing line; the second is cut at the image's end with a line of the
// parser. Both list with no more lines than the original has plus those of
// what is left of the claim, and both finds end.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "pe_test_support.h"

namespace kv::pe_test {
namespace {

using Bytes = std::vector<unsigned char>;

// The section header with the highest VirtualAddress (a claim there overlaps
// nothing).
std::size_t LastSection(const Bytes& b, const HeaderOffsets& h) {
  std::size_t last = h.sectionTable;
  for (std::uint16_t i = 0; i < h.sectionCount; ++i) {
    const std::size_t s = h.sectionTable + i * 40u;
    if (Get32(b, s + 12) > Get32(b, last + 12)) last = s;
  }
  return last;
}

struct Claim {
  const char* what;
  std::uint32_t virtualSize;
  bool growImage;     // SizeOfImage is raised to hold the claim
  bool cut;           // the parser cuts the claim at the image's end
};

class PeHostileTest : public ::testing::TestWithParam<Sample> {
 protected:
  void SetUp() override {
    if (!PeImages::Get().Problem().empty()) GTEST_SKIP() << "the sample images cannot be built: " << PeImages::Get().Problem();
    original_ = PeImages::Get().Path(GetParam());
    path_ = PeImages::Get().Dir() + "/claim-" + GetParam().label + ".bin";
  }
  std::string original_;
  std::string path_;
};

TEST_P(PeHostileTest, AHugeSectionIsHeldToTheImageAndCostsOneLine) {
  const Claim claims[] = {
      {"1 GB inside the image", 0x40000000u, true, false},
      {"0x7FFFFFFF past the image", 0x7FFFFFFFu, false, true},
  };
  const std::size_t before = ParseListing(Cli("listing", original_, {"--no-refs", "--strings", ""}).out).size();
  for (const Claim& claim : claims) {
    SCOPED_TRACE(claim.what);
    Bytes b = ReadFile(original_);
    const HeaderOffsets h = ReadHeaderOffsets(b);
    const std::size_t last = LastSection(b, h);
    const std::uint32_t rva = Get32(b, last + 12);
    const std::uint32_t image = Get32(b, h.optional + 56);
    Put32(b, last + 8, claim.virtualSize);
    if (claim.growImage) Put32(b, h.optional + 56, rva + claim.virtualSize);
    WriteFile(path_, b);

    const RunResult log = Cli("log", path_, {"--no-refs", "--strings", ""});
    ASSERT_EQ(log.status, 0) << log.err;
    EXPECT_EQ(log.out.find("bytes claimed") != std::string::npos, claim.cut) << log.out;

    const std::vector<CliSegment> segments = ParseSegments(Cli("segments", path_, {"--no-refs", "--strings", ""}).out);
    // The last section is the segment with the highest address (its name may
    // come from the symbol string table).
    const auto segment = std::max_element(segments.begin(), segments.end(),
                                          [](const CliSegment& a, const CliSegment& b) { return a.address < b.address; });
    ASSERT_NE(segment, segments.end());
    EXPECT_EQ(segment->size, claim.cut ? std::int64_t{image} - rva : std::int64_t{claim.virtualSize});

    const std::vector<ListingLine> lines = ParseListing(Cli("listing", path_, {"--no-refs", "--strings", ""}).out);
    // A long virtual part is one line; a short one (the cut claim ends at the
    // image's end, within a page of the file bytes) keeps its dump lines.
    const std::size_t shortPart =
        segment->size - segment->fileSize < 0x10000 ? static_cast<std::size_t>(segment->size - segment->fileSize + 15) / 16 : 0;
    EXPECT_LE(lines.size(), before + 8 + shortPart);
    if (!claim.cut) {
      EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const ListingLine& line) {
        return line.kind == "dump" && line.text.find(" bytes)") != std::string::npos;
      }));
    }
    for (const std::vector<std::string>& find :
         {std::vector<std::string>{"--line", "bytes\\)"}, std::vector<std::string>{"--hex", "00 01 02 03 04 05 06 07"}}) {
      std::vector<std::string> options = find;
      options.insert(options.end(), {"--no-refs", "--strings", ""});
      const RunResult run = Cli("find", path_, options);
      EXPECT_EQ(run.status, 0) << find[0] << ": " << run.err;
    }
  }
}

std::string SampleName(const ::testing::TestParamInfo<Sample>& info) { return info.param.label; }

INSTANTIATE_TEST_SUITE_P(MingwSamples, PeHostileTest, ::testing::Values(kSamples[0], kSamples[3]), SampleName);

}  // namespace
}  // namespace kv::pe_test
