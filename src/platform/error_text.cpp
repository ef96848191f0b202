#include "platform/error_text.h"

#include <cstdio>
#include <cstring>

namespace kv {
namespace {

// strerror_r comes in two shapes: GNU returns the text (which may or may not
// be the buffer), XSI returns 0 or an error number and fills the buffer.
[[maybe_unused]] const char* PickText(const char* gnu_result, const char*, int) {
  return gnu_result;
}
[[maybe_unused]] const char* PickText(int xsi_result, const char* buffer, int) {
  return xsi_result == 0 ? buffer : nullptr;
}

}  // namespace

std::string SystemErrorText(int error) {
  char buffer[256];
  buffer[0] = '\0';
  const char* text = PickText(strerror_r(error, buffer, sizeof buffer), buffer, error);
  std::string result = text != nullptr ? text : "";
  while (!result.empty() && (result.back() == '\n' || result.back() == '\r' || result.back() == ' '))
    result.pop_back();
  if (result.empty()) {
    std::snprintf(buffer, sizeof buffer, "Unknown error %d", error);
    result = buffer;
  }
  return result;
}

}  // namespace kv
