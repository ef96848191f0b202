/*
 * Checks that DynamicLibrary loads a shared object, resolves exports through Symbol and SymbolAs,
 * and reports failures through ErrorText. The checks cover a missing export, a missing file, a
 * file that is not a library and an empty path. A moved-from object is no longer open, and Close
 * succeeds even when nothing is loaded.
 */
#include "platform/dynamic_library.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

namespace kv {
namespace {

TEST(DynamicLibrary, LoadsLibraryAndFindsExport) {
  DynamicLibrary library;
  ASSERT_TRUE(library.Open("libm.so.6")) << library.ErrorText();
  auto* cosine = library.SymbolAs<double (*)(double)>("cos");
  ASSERT_NE(cosine, nullptr) << library.ErrorText();
  EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);

  // A failed lookup leaves the library open, and the error text names the missing export so the
  // caller can report which symbol was absent.
  EXPECT_EQ(library.Symbol("KvnNoSuchExport"), nullptr);
  EXPECT_NE(library.ErrorText().find("KvnNoSuchExport"), std::string::npos) << library.ErrorText();

  // Moving hands the open handle to the new object: the source reports closed, and the target
  // still resolves other exports.
  DynamicLibrary moved(std::move(library));
  EXPECT_FALSE(library.IsOpen());
  EXPECT_TRUE(moved.IsOpen());
  EXPECT_NE(moved.Symbol("sin"), nullptr);
  EXPECT_TRUE(moved.Close());
  EXPECT_FALSE(moved.IsOpen());
}

TEST(DynamicLibrary, FailuresCarryTheLoaderText) {
  DynamicLibrary library;
  EXPECT_FALSE(library.Open("/nonexistent/folder/parser.kvn32"));
  EXPECT_NE(library.ErrorText().find("/nonexistent/folder/parser.kvn32"), std::string::npos)
      << library.ErrorText();
  EXPECT_NE(library.ErrorText().find("No such file"), std::string::npos) << library.ErrorText();

  const auto not_elf = std::filesystem::temp_directory_path() / "korvane-not-a-library.kvn32";
  std::ofstream(not_elf) << "this is text, not a shared object\n";
  EXPECT_FALSE(library.Open(not_elf.string()));
  EXPECT_FALSE(library.ErrorText().empty());
  std::filesystem::remove(not_elf);

  // After the failed opens above, nothing is loaded, so a lookup returns null with the fixed "No
  // library is loaded" text rather than the last loader message.
  EXPECT_FALSE(library.Open(""));
  EXPECT_EQ(library.Symbol("cos"), nullptr);
  EXPECT_EQ(library.ErrorText(), "No library is loaded");
  EXPECT_TRUE(library.Close()) << "closing nothing is fine";
}

}  // namespace
}  // namespace kv
