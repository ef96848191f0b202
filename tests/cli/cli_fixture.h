// A test folder for end-to-end runs of korvane-cli: an empty configuration
// folder (so that the user's own options never take part), a parser folder
// the test fills, and small files written by the test.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli_runner.h"

namespace kv::cli_test {

class CliFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = ::testing::TempDir() + "korvane-cli-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern + "/";
    config_ = dir_ + "config";
    parsers_ = dir_ + "parsers";
    ASSERT_EQ(std::system(("mkdir -p '" + config_ + "' '" + parsers_ + "'").c_str()), 0);
    setenv("XDG_CONFIG_HOME", config_.c_str(), 1);
  }
  void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }

  std::string Write(const std::string& name, const std::string& bytes) {
    std::ofstream(dir_ + name, std::ios::binary) << bytes;
    return dir_ + name;
  }
  // Runs command on file with the test's parser folder, then the extra arguments.
  CliResult Run(const std::string& command, const std::string& file, std::vector<std::string> extra = {}) {
    std::vector<std::string> args{command, file, "--parsers", parsers_};
    args.insert(args.end(), extra.begin(), extra.end());
    return RunCli(args);
  }

  std::string dir_, config_, parsers_;
};

// Bytes from hexadecimal pairs (spaces ignored).
inline std::string Bytes(const std::string& hex) {
  std::string bytes;
  std::string digits;
  for (char c : hex) {
    if (c != ' ') digits += c;
  }
  for (std::size_t i = 0; i + 1 < digits.size(); i += 2) {
    bytes += static_cast<char>(std::stoi(digits.substr(i, 2), nullptr, 16));
  }
  return bytes;
}

// The text of a file beside this source file's folder (tests/<dir>/<name>).
inline std::string ReadSourceFile(const std::string& relative) {
  const std::string here = __FILE__;
  const std::string tests = here.substr(0, here.rfind('/', here.rfind('/') - 1) + 1);
  std::ifstream in(tests + relative, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace kv::cli_test
