#include <gtest/gtest.h>

#include "cli_runner.h"

namespace kv::cli_test {
namespace {

struct DecodeRow {
  std::vector<std::string> args;
  const char* out;
};

class CliDecode : public ::testing::TestWithParam<DecodeRow> {};

TEST_P(CliDecode, PrintsAddressBytesAndText) {
  std::vector<std::string> args{"decode"};
  args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
  const CliResult result = RunCli(args);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, GetParam().out);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, CliDecode,
    ::testing::Values(
        // Bytes with and without spaces, 32-bit default, address width of a 0..FFFF span.
        DecodeRow{{"55", "8B EC", "8B4508"},
                  "0000\t55\tpush         ebp\n0001\t8BEC\tmov          ebp,esp\n"
                  "0003\t8B4508\tmov          eax,[ebp][8]\n"},
        // 16-bit mode.
        DecodeRow{{"--mode", "16", "CD21B8004C"}, "0000\tCD21\tint          21\n0002\tB8004C\tmov          ax,4C00\n"},
        // 64-bit addresses print both halves with the backtick.
        DecodeRow{{"--mode", "64", "--address", "140001000", "4889C8"},
                  "01`40001000\t4889C8\tmov          rax,rcx\n"},
        // An instruction cut by the end of the bytes shows as bytes.
        DecodeRow{{"--mode", "64", "4889C8", "0F"}, "0000\t4889C8\tmov          rax,rcx\n0003\t0F\tdb  0F\n"},
        // The address option takes the 0x prefix and backtick separators.
        DecodeRow{{"--address", "0x1`0000", "C3"}, "00010000\tC3\tretn\n"}));

TEST(CliDecodeErrors, UsageErrorsExitWithTwoAndExplain) {
  const std::vector<std::vector<std::string>> rows = {
      {"decode"},                       // no bytes
      {"decode", "zz"},                 // not hex
      {"decode", "8B4"},                // odd digit count
      {"decode", "--mode", "8", "90"},  // bad mode
      {"decode", "--address", "12zz", "90"},
      {"decode", "--mode"},
      {"decode", "--bogus", "90"},
      {"nosuchcommand"},
  };
  for (const auto& args : rows) {
    const CliResult result = RunCli(args);
    EXPECT_EQ(result.status, 2) << args.back();
    EXPECT_TRUE(result.out.empty()) << args.back();
    EXPECT_NE(result.err.find("usage: korvane-cli"), std::string::npos) << args.back();
  }
}

TEST(CliVersion, PrintsProductAndBuild) {
  const CliResult result = RunCli({"--version"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "Korvane 0.0.0 build 2506\n");
}

}  // namespace
}  // namespace kv::cli_test
