/*
 * Checks that SystemErrorText gives the standard message for known errno values and "Unknown error
 * N" for numbers outside the table, negative ones included.
 */
#include "platform/error_text.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace kv {
namespace {

TEST(SystemErrorText, KnownAndUnknownNumbers) {
  EXPECT_EQ(SystemErrorText(ENOENT), "No such file or directory");
  EXPECT_EQ(SystemErrorText(EACCES), "Permission denied");
  EXPECT_EQ(SystemErrorText(EISDIR), "Is a directory");
  EXPECT_EQ(SystemErrorText(98765), "Unknown error 98765");
  EXPECT_EQ(SystemErrorText(-3), "Unknown error -3");
}

}  // namespace
}  // namespace kv
