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

// A script parser for *.code files: a 32-bit code segment of 0x20 bytes at
// 0x401000 and a data segment of 0x20 bytes at 0x402000; references and the
// 8-bit string scan are proposed. namedSegments names them .text and .data.
inline std::string CodeParser(bool namedSegments) {
  const std::string textName = namedSegments ? "  KvnFileSegmentName(id, base, '.text')\n" : "";
  const std::string dataName = namedSegments ? "  KvnFileSegmentName(id, base + 0x1000, '.data')\n" : "";
  return "function ApiVersionUsed() return 2506 end\n"
         "function KvnTitle() return 'Code' end\n"
         "function IKnowThisFile(path)\n"
         "  if path:sub(-5) ~= '.code' then return -1, 0, 0, 0 end\n"
         "  return 0x401000, 32, 1, 0x1000 | 0x100 | 0x200 | 0x8000 | 0x400000\n"
         "end\n"
         "function ParseFile(id, path, base, codesize)\n"
         "  KvnFileAddCodeSegment(id, base, 0, 0x20, 0x20)\n" +
         textName + "  KvnFileAddDataSegment(id, base + 0x1000, 0x20, 0x20, 0x20)\n" + dataName +
         "  return 1\n"
         "end\n";
}

// The bytes of a *.code file. Code: push ebp; mov ebp,esp; call 0x40100D;
// pop ebp; ret; three nops; at 0x40100D (reached only through the call)
// mov eax,1; ret; int3 padding. Data: a pointer and "Hello, world!!!".
inline std::string CodeBytes() {
  return Bytes("55 89E5 E805000000 5D C3 909090 B801000000 C3") + std::string(13, '\xCC') + Bytes("0A104000") +
         "Hello, world!!!" + std::string(13, '\0');
}

// The test folder with the *.code parser and a sample.code file (code_).
class CliCodeFolder : public CliFolder {
 protected:
  explicit CliCodeFolder(bool namedSegments) : namedSegments_(namedSegments) {}
  void SetUp() override {
    CliFolder::SetUp();
    Write("parsers/code.lua", CodeParser(namedSegments_));
    code_ = Write("sample.code", CodeBytes());
  }

  const bool namedSegments_;
  std::string code_;
};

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
