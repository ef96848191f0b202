/*
 * Sorts arguments into options and file names in one pass. Tokenise throws ECmdlineOption for
 * usage errors, and Parse turns the exception into a false result, the usage text and the reason.
 * Parse clears the earlier result before Tokenise runs, so on failure the lists hold only what was
 * gathered before the throw.
 */
#include "platform/command_line.h"

#include <algorithm>

namespace kv {

const char* ECmdlineOption::what() const noexcept {
  switch (reason_) {
    case kUnrecognisedOption: return "unrecognised command-line option";
    case kTooManyFiles: return "too many file names on the command line";
    default: return "command-line usage error";
  }
}

void CommandLine::Tokenise(const std::vector<std::string>& arguments,
                           std::initializer_list<std::string_view> known) {
  // Only the first "--" switches modes. Any later "--" is kept as a file name.
  bool only_files = false;
  for (const std::string& argument : arguments) {
    if (!only_files && argument == "--") {
      only_files = true;
      continue;
    }
    // A lone "-" is an option with an empty name, and "-=x" has an empty name and the value "x".
    if (!only_files && !argument.empty() && argument[0] == '-') {
      CommandLineOption option;
      const std::string_view body = std::string_view(argument).substr(1);
      const std::size_t equals = body.find('=');
      option.name = std::string(body.substr(0, equals));
      // "-a=" sets hasValue with an empty value, which tells it apart from "-a".
      if (equals != std::string_view::npos) {
        option.value = std::string(body.substr(equals + 1));
        option.hasValue = true;
      }
      option.recognised = std::find(known.begin(), known.end(), option.name) != known.end();
      options_.push_back(std::move(option));
      continue;
    }
    files_.push_back(argument);
    // Throws when the ninth name is added, before any later argument is looked at, so too many
    // files is reported even when an unknown option came earlier.
    if (static_cast<int>(files_.size()) > kMaxFiles) throw ECmdlineOption(ECmdlineOption::kTooManyFiles);
  }
  // The unknown-option check runs only after every argument has been read.
  for (const CommandLineOption& option : options_)
    if (!option.recognised) throw ECmdlineOption(ECmdlineOption::kUnrecognisedOption);
}

bool CommandLine::Parse(const std::vector<std::string>& arguments,
                        std::initializer_list<std::string_view> known) {
  files_.clear();
  options_.clear();
  message_.clear();
  error_reason_ = 0;
  try {
    Tokenise(arguments, known);
  } catch (const ECmdlineOption& error) {
    error_reason_ = error.Reason();
    message_ = kUsageText;
    return false;
  }
  return true;
}

bool CommandLine::Parse(int argc, const char* const* argv, std::initializer_list<std::string_view> known) {
  std::vector<std::string> arguments;
  // Null argv and null entries are skipped rather than dereferenced.
  for (int i = 1; i < argc && argv != nullptr; ++i)
    if (argv[i] != nullptr) arguments.emplace_back(argv[i]);
  return Parse(arguments, known);
}

// When a name was given more than once, the first occurrence is returned.
const CommandLineOption* CommandLine::FindOption(std::string_view name) const {
  for (const CommandLineOption& option : options_)
    if (option.name == name) return &option;
  return nullptr;
}

}  // namespace kv
