// Killing korvane-cli while it annotates a file loses no acknowledged change.
//
// A child "annotate" applies a fixed script of markup changes (names,
// renames, comments, bookmarks, code and dumps; a few that fail) to a copy of
// a system program and prints "ok N" once the change of line N is saved. The
// test kills it with SIGKILL after a chosen number of acknowledgements plus a
// chosen delay (fixed seeds), then reads the state back with "markup". It
// must equal the markup a run of the first M lines made (printed by that run,
// no state involved), M the last line the child acknowledged - or of M + 1
// lines, when the child was killed after saving a change and before saying
// so. Nothing else may be there.
#include <gtest/gtest.h>
#include <signal.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Child {
  pid_t pid = -1;
  int out = -1;
};

// Starts korvane-cli with args, standard input from inputPath, standard
// output to a pipe.
Child Spawn(const std::vector<std::string>& args, const std::string& inputPath) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    const int in = open(inputPath.c_str(), O_RDONLY);
    dup2(in, 0);
    dup2(pipeFds[1], 1);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 2);
    close(pipeFds[0]);
    std::vector<char*> argv{const_cast<char*>(KORVANE_CLI_PATH)};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(pipeFds[1]);
  return {pid, pipeFds[0]};
}

class LineReader {
 public:
  explicit LineReader(int fd) : fd_(fd) {}
  // The next line, false at the end of the output.
  bool Next(std::string& line) {
    for (;;) {
      const std::size_t end = buffer_.find('\n');
      if (end != std::string::npos) {
        line = buffer_.substr(0, end);
        buffer_.erase(0, end + 1);
        return true;
      }
      char chunk[4096];
      const ssize_t n = read(fd_, chunk, sizeof chunk);
      if (n <= 0) return false;
      buffer_.append(chunk, static_cast<std::size_t>(n));
    }
  }

 private:
  int fd_;
  std::string buffer_;
};

std::string RunToEnd(const std::vector<std::string>& args, const std::string& inputPath, int* status) {
  const Child child = Spawn(args, inputPath);
  std::string out;
  char chunk[4096];
  for (ssize_t n; (n = read(child.out, chunk, sizeof chunk)) > 0;) out.append(chunk, static_cast<std::size_t>(n));
  close(child.out);
  int raw = 0;
  waitpid(child.pid, &raw, 0);
  *status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return out;
}

void WriteLines(const std::string& path, const std::vector<std::string>& lines, std::size_t count) {
  std::ofstream out(path, std::ios::trunc);
  for (std::size_t i = 0; i < count && i < lines.size(); ++i) out << lines[i] << '\n';
}

std::string Hex(std::uint64_t value) {
  char text[24];
  std::snprintf(text, sizeof text, "%llX", static_cast<unsigned long long>(value));
  return text;
}

// The script: changes over [start, end) of a code segment.
std::vector<std::string> Script(std::uint64_t start, std::uint64_t end, std::size_t count, std::uint32_t seed) {
  std::mt19937 random(seed);
  auto address = [&] { return Hex(start + random() % (end - start - 0x40)); };
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < count; ++i) {
    switch (random() % 8) {
      case 0: case 1: lines.push_back("name " + address() + " n_" + std::to_string(i)); break;
      case 2: lines.push_back("comment " + address() + " line " + std::to_string(i) + "\\nand more"); break;
      case 3: lines.push_back("online " + address() + " on " + std::to_string(i)); break;
      case 4: lines.push_back("bookmark " + address() + " mark " + std::to_string(i)); break;
      case 5: lines.push_back("unbookmark " + address()); break;  // mostly fails: nothing there
      case 6: lines.push_back("code " + address() + " " + std::to_string(1 + random() % 4)); break;
      default: lines.push_back("dump " + address() + " " + Hex(8 + random() % 64)); break;
    }
  }
  return lines;
}

TEST(StateKill, KilledChildLosesNoAcknowledgedChange) {
  const std::string program = "/bin/true";
  if (access(program.c_str(), R_OK) != 0) GTEST_SKIP() << "no " << program;
  char pattern[] = "/tmp/kvkill-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string folder = std::string(pattern) + "/";
  const std::string file = folder + "program";
  ASSERT_EQ(std::system(("cp " + program + " " + file).c_str()), 0);
  const std::vector<std::string> open = {"--parsers", KORVANE_PARSER_DIR, "--no-refs", "--strings", ""};
  auto with = [&](std::vector<std::string> args, const std::string& state) {
    args.insert(args.end(), open.begin(), open.end());
    args.push_back("--state");
    args.push_back(state);
    return args;
  };

  // The largest code segment.
  int status = 0;
  const std::string empty = folder + "empty";
  WriteLines(empty, {}, 0);
  std::istringstream segments(RunToEnd(with({"segments", file}, folder + "probe.kvstate"), empty, &status));
  std::uint64_t start = 0, size = 0;
  for (std::string line; std::getline(segments, line);) {
    std::istringstream fields(line);
    std::string address, offset, fileSize, bytes, code;
    fields >> address >> offset >> fileSize >> bytes >> code;
    if (code != "data" && std::stoull(bytes, nullptr, 16) > size) {
      start = std::stoull(address, nullptr, 16);
      size = std::stoull(bytes, nullptr, 16);
    }
  }
  ASSERT_GT(size, 0x100u) << "no code segment in " << program;

  constexpr std::size_t kLines = 1200;
  constexpr int kKills = 20;
  const std::vector<std::string> script = Script(start, start + size, kLines, 20261214);
  const std::string scriptPath = folder + "script";
  WriteLines(scriptPath, script, kLines);
  std::mt19937 random(7);
  std::size_t acknowledged = 0;
  for (int kill = 0; kill < kKills; ++kill) {
    SCOPED_TRACE("kill " + std::to_string(kill));
    const std::size_t killAfter = 1 + random() % (kLines - 1);
    const auto delay = std::chrono::microseconds(random() % 2000);
    const std::string state = folder + "killed" + std::to_string(kill) + ".kvstate";
    const Child child = Spawn(with({"annotate", file}, state), scriptPath);
    LineReader reader(child.out);
    std::size_t last = 0;
    std::string line;
    auto take = [&](const std::string& text) {
      std::istringstream fields(text);
      std::string word;
      std::size_t number = 0;
      fields >> word >> number;
      if (word == "ok" || word == "error") last = number;
    };
    while (last < killAfter && reader.Next(line)) take(line);
    std::this_thread::sleep_for(delay);
    ::kill(child.pid, SIGKILL);
    int raw = 0;
    waitpid(child.pid, &raw, 0);
    // What it said before it died was said.
    while (reader.Next(line)) take(line);
    close(child.out);
    acknowledged += last;

    const std::string got = RunToEnd(with({"markup", file}, state), empty, &status);
    ASSERT_EQ(status, 0);
    // The reference saves nothing: its markup is what the changes made, not
    // what a state kept of them.
    const std::string prefix = folder + "prefix";
    auto reference = [&](std::size_t lines) {
      WriteLines(prefix, script, lines);
      std::vector<std::string> args{"annotate", file, "--print-markup"};
      args.insert(args.end(), open.begin(), open.end());
      const std::string out = RunToEnd(args, prefix, &status);
      // The markup follows the acknowledgements.
      const std::size_t at = out.find("region ");
      return at == std::string::npos ? out : out.substr(at);
    };
    const std::string want = reference(last);
    if (got == want) continue;
    // Killed between saving line last + 1 and printing its "ok".
    ASSERT_LT(last, kLines);
    const std::string wantNext = reference(last + 1);
    EXPECT_EQ(got, wantNext) << "the state of a child killed after line " << last
                             << " is neither that of " << last << " nor of " << last + 1 << " lines";
  }
  // The kills came at many moments, not all at the start.
  EXPECT_GT(acknowledged, kLines * kKills / 4);
  std::system(("rm -rf '" + folder + "'").c_str());
}

}  // namespace
