// Damaged PE files: copies of the sample images with hostile header values,
// cut short at random lengths or with random header bytes flipped (fixed
// seeds) are opened with korvane-cli. The parser must end every run without
// a crash, a hang or a fault of its script; where the headers still make
// sense it must say in the log what it could not read and still deliver a
// ready document with the sections it could map.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "pe_test_support.h"

namespace kv::pe_test {
namespace {

using Bytes = std::vector<unsigned char>;

// File offset of entry index of the data directory table, and of the data
// that entry points at (0 export, 1 import, 3 exception, 9 TLS).
std::size_t DirectoryEntry(const HeaderOffsets& h, int index) { return h.directories + static_cast<std::size_t>(index) * 8; }

std::optional<std::size_t> DirectoryData(const Bytes& b, const HeaderOffsets& h, int index) {
  const std::uint32_t rva = Get32(b, DirectoryEntry(h, index));
  if (rva == 0) return std::nullopt;
  return OffsetOfRva(b, h, rva);
}

struct Damage {
  const char* label;
  void (*apply)(Bytes& b, const HeaderOffsets& h);
  bool logsProblem;     // a "PE: " line says what could not be read; a PE32 image has no exception directory to read
  const char* textKind;  // what .text becomes: "code", "data", or "" when nothing is expected of it
};

const Damage kDamages[] = {
    {"SectionCountHuge", [](Bytes& b, const HeaderOffsets& h) { Put16(b, h.fileHeader + 2, 0xFFFF); }, true, "code"},
    {"SectionTableMisplaced",
     [](Bytes& b, const HeaderOffsets& h) { Put16(b, h.fileHeader + 16, static_cast<std::uint16_t>(0xFFF0)); }, false, ""},
    {"DirectoryCountHuge",
     [](Bytes& b, const HeaderOffsets& h) { Put32(b, h.directories - 4, 0xFFFFFFFF); }, false, "code"},
    {"HeaderSizeZero", [](Bytes& b, const HeaderOffsets& h) { Put32(b, h.optional + 60, 0); }, false, "code"},
    {"EntryPointOutsideImage", [](Bytes& b, const HeaderOffsets& h) { Put32(b, h.optional + 16, 0x7FFFFFF0); }, true, "code"},
    {"TextRawDataPastEnd", [](Bytes& b, const HeaderOffsets& h) { Put32(b, h.sectionTable + 20, 0x7FFFFE00); }, true, "code"},
    {"TextRawSizeHuge",
     [](Bytes& b, const HeaderOffsets& h) {
       Put32(b, h.sectionTable + 8, 0);  // no virtual size: the raw size counts
       Put32(b, h.sectionTable + 16, 0xFFFFFE00);
     },
     true, "code"},
    {"MachineArm64", [](Bytes& b, const HeaderOffsets& h) { Put16(b, h.fileHeader, 0xAA64); }, true, "data"},
    {"ImportDirectoryOutsideImage",
     [](Bytes& b, const HeaderOffsets& h) { Put32(b, DirectoryEntry(h, 1), 0x7FFFFFF0); }, true, "code"},
    {"ImportLookupTableOutsideFile",
     [](Bytes& b, const HeaderOffsets& h) { Put32(b, DirectoryData(b, h, 1).value(), 0x7FFFFF00); }, true, "code"},
    {"ImportModuleNameOutsideFile",
     [](Bytes& b, const HeaderOffsets& h) { Put32(b, DirectoryData(b, h, 1).value() + 12, 0x7FFFFF00); }, true, "code"},
    {"ImportAddressTableOutsideImage",
     [](Bytes& b, const HeaderOffsets& h) {
       const std::size_t descriptor = DirectoryData(b, h, 1).value();
       Put32(b, descriptor, Get32(b, descriptor + 16));  // look up through the address table itself
       Put32(b, descriptor + 16, 0x7FFFFF00);
     },
     true, "code"},
    {"ExportNameCountHuge",
     [](Bytes& b, const HeaderOffsets& h) { Put32(b, DirectoryData(b, h, 0).value() + 24, 0xFFFFFFFF); }, true, "code"},
    {"ExportOrdinalsWild",
     [](Bytes& b, const HeaderOffsets& h) {
       const std::size_t ordinals = OffsetOfRva(b, h, Get32(b, DirectoryData(b, h, 0).value() + 36)).value();
       Put16(b, ordinals, 0xFFFF);
     },
     true, "code"},
    {"TlsCallbackListOutsideImage",
     [](Bytes& b, const HeaderOffsets& h) {
       const std::size_t tls = DirectoryData(b, h, 9).value();
       if (h.is64) {
         Put32(b, tls + 24, 0x7FFFFFF0);
         Put32(b, tls + 28, 0x7FFF);
       } else {
         Put32(b, tls + 12, 0x7FFFFFF0);
       }
     },
     true, "code"},
    {"ExceptionDirectoryHuge",
     [](Bytes& b, const HeaderOffsets& h) {
       if (h.is64) Put32(b, DirectoryEntry(h, 3) + 4, 0xFFFFFFF0);
     },
     true, "code"},
};

// Lines of a log that show a fault of the script: its own report of an
// error caught inside ParseFile, or a Lua error that escaped it (the
// message names the script).
std::string ScriptFaults(const std::string& log) {
  std::string faults;
  for (const std::string& line : Lines(log)) {
    if (line.find("fault of the parser") != std::string::npos || line.find(".lua:") != std::string::npos) {
      faults += line + "\n";
    }
  }
  return faults;
}

bool HasProblemLine(const std::string& log) {
  for (const std::string& line : Lines(log)) {
    if (line.rfind("PE: ", 0) == 0 && line.find(" sections, ") == std::string::npos) return true;
  }
  return false;
}

class PeDamageTest : public ::testing::TestWithParam<Sample> {
 protected:
  void SetUp() override {
    if (!PeImages::Get().Problem().empty()) GTEST_SKIP() << "the sample images cannot be built: " << PeImages::Get().Problem();
    original_ = ReadFile(PeImages::Get().Path(GetParam()));
    ASSERT_GT(original_.size(), 0x400u);
    headers_ = ReadHeaderOffsets(original_);
    path_ = PeImages::Get().Dir() + "/damaged-" + GetParam().label + ".bin";
  }

  // Opens bytes with the log command; checks that the run ended by itself
  // and without a fault of the script, and returns its log.
  RunResult OpenDamaged(const Bytes& bytes, const std::string& what) {
    WriteFile(path_, bytes);
    RunResult run = Cli("log", path_);
    EXPECT_EQ(run.signal, 0) << what << ": korvane-cli ended by signal " << run.signal << "\n" << run.err;
    EXPECT_TRUE(run.status == 0 || run.status == 1) << what << ": status " << run.status << "\n" << run.err;
    EXPECT_EQ(ScriptFaults(run.out), "") << what;
    return run;
  }

  Bytes original_;
  HeaderOffsets headers_;
  std::string path_;
};

TEST_P(PeDamageTest, HostileHeaderValuesAreLoggedAndTheRestIsParsed) {
  for (const Damage& damage : kDamages) {
    SCOPED_TRACE(damage.label);
    Bytes bytes = original_;
    damage.apply(bytes, headers_);
    const RunResult log = OpenDamaged(bytes, damage.label);
    EXPECT_EQ(log.status, 0) << "the document is not ready:\n" << log.out << log.err;
    if (damage.logsProblem && (headers_.is64 || std::string(damage.label) != "ExceptionDirectoryHuge")) {
      EXPECT_TRUE(HasProblemLine(log.out)) << log.out;
    }
    const RunResult segments = Cli("segments", path_);
    ASSERT_EQ(segments.status, 0) << segments.err;
    const std::vector<CliSegment> list = ParseSegments(segments.out);
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(list[0].name, "HEADER");
    const std::string kind = damage.textKind;
    if (kind.empty()) continue;
    bool found = false;
    for (const CliSegment& segment : list) {
      if (segment.name != ".text") continue;
      found = true;
      EXPECT_EQ(segment.codeSize == "data" ? "data" : "code", kind);
    }
    EXPECT_TRUE(found) << "no .text segment:\n" << segments.out;
  }
}

TEST_P(PeDamageTest, CopiesCutShortOpenWithoutAFault) {
  std::mt19937 random(20261213);
  std::vector<std::size_t> lengths = {0, 1, 0x3C, 0x40, headers_.lfanew + 4, headers_.optional + 20,
                                      headers_.sectionTable + 40};
  for (int i = 0; i < 8; ++i) lengths.push_back(random() % original_.size());
  for (std::size_t length : lengths) {
    const Bytes bytes(original_.begin(), original_.begin() + static_cast<std::ptrdiff_t>(length));
    OpenDamaged(bytes, "cut at " + HexText(static_cast<std::int64_t>(length)));
  }
}

TEST_P(PeDamageTest, CopiesWithHeaderBytesFlippedOpenWithoutAFault) {
  // Flips land behind the PE signature, in the headers and the section
  // table, so that most copies still reach the PE parser.
  const std::size_t first = headers_.lfanew + 4;
  const std::size_t end = headers_.sectionTable + headers_.sectionCount * 40u;
  for (unsigned seed = 1; seed <= 10; ++seed) {
    std::mt19937 random(seed);
    Bytes bytes = original_;
    for (int i = 0; i < 12; ++i) bytes[first + random() % (end - first)] ^= static_cast<unsigned char>(1u << (random() % 8));
    OpenDamaged(bytes, "seed " + std::to_string(seed));
  }
}

std::string SampleName(const ::testing::TestParamInfo<Sample>& info) { return info.param.label; }

INSTANTIATE_TEST_SUITE_P(MingwSamples, PeDamageTest, ::testing::Values(kSamples[0], kSamples[3]), SampleName);

}  // namespace
}  // namespace kv::pe_test
