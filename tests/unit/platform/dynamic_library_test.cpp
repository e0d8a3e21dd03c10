/*
 * Checks DynamicLibrary against the system C library. open loads a library by name or path. symbol
 * looks up a raw address, and function returns a typed callable. Failures carry the dynamic
 * loader's message. After a move, only the new handle resolves names.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/dynamic_library.hpp"
#include "support/test_support.hpp"

namespace {

using tavrin::platform::DynamicLibrary;

TEST(DynamicLibrary, ResolvesAFunctionAndCallsIt) {
  auto library = DynamicLibrary::open("libc.so.6");
  ASSERT_TRUE(library.has_value()) << library.error();
  auto length = library->function<std::size_t(const char*)>("strlen");
  ASSERT_TRUE(length.has_value()) << length.error();
  // strlen of "tavrin" returns 6, which shows the typed pointer calls the real function.
  EXPECT_EQ((*length)("tavrin"), 6u);

  DynamicLibrary moved = std::move(*library);
  EXPECT_TRUE(moved.symbol("strlen").has_value());
  EXPECT_FALSE(library->symbol("strlen").has_value());
}

TEST(DynamicLibrary, MissingSymbolGivesTheLoadersText) {
  auto library = DynamicLibrary::open("libc.so.6");
  ASSERT_TRUE(library.has_value()) << library.error();
  auto missing = library->symbol("NDIlib_initialize");
  ASSERT_FALSE(missing.has_value());
  EXPECT_NE(missing.error().find("NDIlib_initialize"), std::string::npos) << missing.error();
}

TEST(DynamicLibrary, UnloadableFilesGiveTheLoadersText) {
  tavrin::test::TempDir dir;
  auto absent = DynamicLibrary::open(dir.path() / "libabsent.so");
  ASSERT_FALSE(absent.has_value());
  EXPECT_NE(absent.error().find("libabsent.so"), std::string::npos) << absent.error();

  auto not_a_library = dir.path() / "libtext.so";
  // A file holding plain text cannot be loaded as a library. Only non-empty error text is checked
  // for it.
  std::FILE* file = std::fopen(not_a_library.c_str(), "w");
  ASSERT_NE(file, nullptr);
  std::fputs("not a shared object", file);
  std::fclose(file);
  auto bad = DynamicLibrary::open(not_a_library);
  ASSERT_FALSE(bad.has_value());
  EXPECT_FALSE(bad.error().empty());
}

}  // namespace
