// The system's text for an error number (errno), where the original program
// asked the Windows message table.
//
// The text comes from strerror_r, so it is safe to call from any thread. It is
// UTF-8 (ASCII in the C locale) with no trailing line break, ready for
// StringW::FromUtf8. An error number the system does not know gives
// "Unknown error N", so the result is never empty.
#pragma once

#include <string>

namespace kv {

std::string SystemErrorText(int error);

}  // namespace kv
