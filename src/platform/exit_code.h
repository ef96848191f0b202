// The exit code of the application object.
//
// Zero means "none stored". ExitInstance gives the stored code minus one, or 0
// when none was stored; the subtraction wraps in 32 bits, so the lowest code
// gives the highest instead of overflowing.
#pragma once

#include <cstdint>

namespace kv {

class ExitCodeStore {
 public:
  void Set(std::int32_t code) { code_ = code; }
  std::int32_t Stored() const { return code_; }
  bool IsSet() const { return code_ != 0; }

  int ExitInstance() const {
    if (code_ == 0) return 0;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(code_) - 1u);
  }

 private:
  std::int32_t code_ = 0;
};

}  // namespace kv
