// Running the programs of the format tests (korvane-cli, the compilers and
// binutils that build and describe the sample files) and splitting what they
// print into lines and fields.
#pragma once

#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

namespace kv::formats_test {

struct RunResult {
  int status = -1;   // exit status; -1 when the program did not exit (killed by a signal)
  int signal = 0;    // the signal that ended it, if any
  std::string out;
  std::string err;
};

inline std::string ReadAllFd(int fd) {
  std::string text;
  char buffer[8192];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
  return text;
}

// Runs args[0] (searched on PATH) with the arguments as they are, with
// XDG_CONFIG_HOME set to configHome when one is given. A program still
// running after guardSeconds gets SIGALRM, so a hang ends as a failed run
// instead of a stuck suite; the guard bounds nothing that is measured.
inline RunResult RunProgram(const std::vector<std::string>& args, const std::string& configHome = "",
                            unsigned guardSeconds = 120) {
  char outName[] = "/tmp/kvformats-out-XXXXXX";
  char errName[] = "/tmp/kvformats-err-XXXXXX";
  const int outFd = mkstemp(outName);
  const int errFd = mkstemp(errName);
  RunResult result;
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(outFd, 1);
    dup2(errFd, 2);
    if (!configHome.empty()) setenv("XDG_CONFIG_HOME", configHome.c_str(), 1);
    alarm(guardSeconds);
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  lseek(outFd, 0, SEEK_SET);
  lseek(errFd, 0, SEEK_SET);
  result.out = ReadAllFd(outFd);
  result.err = ReadAllFd(errFd);
  close(outFd);
  close(errFd);
  unlink(outName);
  unlink(errName);
  return result;
}

inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

inline std::vector<std::string> Split(const std::string& line, char separator) {
  std::vector<std::string> fields;
  std::string field;
  std::istringstream stream(line);
  while (std::getline(stream, field, separator)) fields.push_back(field);
  if (!line.empty() && line.back() == separator) fields.emplace_back();
  return fields;
}

}  // namespace kv::formats_test
