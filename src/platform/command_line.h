// The command line of the program.
//
// On Linux the shell has already split the arguments, so there is no
// tokenising: each argument is one token. An argument that starts with "-" is
// an option ("-name" or "-name=value", split at the first '='); every other
// argument, an absolute path "/..." as much as a relative one, is a file name,
// kept as the bytes the shell gave (paths on Linux are bytes, usually UTF-8).
// After "--" every argument is a file name, so a file whose name starts with
// "-" can still be named. An option is recognised when its name is among the
// names the caller knows; the program knows none yet.
//
// Usage errors raise ECmdlineOption inside Parse, which catches it, stores the
// usage text and the reason and returns false: reason 5 as soon as a ninth
// file name appears, reason 1 after all arguments when an option was not
// recognised.
#pragma once

#include <exception>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

class ECmdlineOption : public std::exception {
 public:
  static constexpr int kUnrecognisedOption = 1;
  static constexpr int kTooManyFiles = 5;

  explicit ECmdlineOption(int reason) : reason_(reason) {}
  int Reason() const { return reason_; }
  const char* what() const noexcept override;

 private:
  int reason_;
};

struct CommandLineOption {
  bool recognised = false;
  std::string name;   // without the leading "-"
  std::string value;  // the text after '=', empty when none
  bool hasValue = false;
};

class CommandLine {
 public:
  static constexpr int kMaxFiles = 8;
  static constexpr const char* kUsageText = "Usage: Korvane filename";

  // arguments: what follows the program name. known: the option names the
  // program recognises. Replaces the result of any earlier Parse.
  bool Parse(const std::vector<std::string>& arguments, std::initializer_list<std::string_view> known = {});
  // argv as main receives it; argv[0] (the program) is skipped.
  bool Parse(int argc, const char* const* argv, std::initializer_list<std::string_view> known = {});

  const std::vector<std::string>& Files() const { return files_; }
  const std::vector<CommandLineOption>& Options() const { return options_; }
  const CommandLineOption* FindOption(std::string_view name) const;
  // The usage text after a failed Parse, else empty.
  const std::string& Message() const { return message_; }
  // The ECmdlineOption reason of the failed Parse, else 0.
  int ErrorReason() const { return error_reason_; }

 private:
  void Tokenise(const std::vector<std::string>& arguments, std::initializer_list<std::string_view> known);

  std::vector<std::string> files_;
  std::vector<CommandLineOption> options_;
  std::string message_;
  int error_reason_ = 0;
};

}  // namespace kv
