/*
 * Tests the sealing round trip. seal_secret encrypts text under a per-user key file created on
 * first use, unseal_secret reverses it, and is_sealed recognises the "sealed:v1:" text form. The
 * fixture points XDG_DATA_HOME at a fresh folder, so each test starts without a key. The cases
 * cover the key's mode and place, fresh nonces, unusual plaintexts, a missing or different key,
 * altered bytes, malformed values, a damaged key file and concurrent first seals.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <thread>

#include "core/digest.hpp"
#include "platform/sealing_key.hpp"
#include "platform/secret_seal.hpp"
#include "support/scoped_env.hpp"
#include "support/test_support.hpp"

namespace {

using namespace tavrin::platform;
using tavrin::test::ScopedEnv;
using tavrin::test::TempDir;

// A failed stat is reported as a test failure instead of passing silently as some mode.
mode_t mode_of(const std::filesystem::path& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

class SecretSeal : public ::testing::Test {
 protected:
  TempDir data_;
  // Members are built in declaration order, so data_ exists before env_ points XDG_DATA_HOME at
  // it. env_ is destroyed first.
  ScopedEnv env_{"XDG_DATA_HOME", data_.path().string()};
};

TEST_F(SecretSeal, FirstSealCreatesAPrivateKeyFile) {
  auto sealed = seal_secret("hunter2-Passw0rd");
  ASSERT_TRUE(sealed.has_value()) << sealed.error();
  auto key = sealing_key_path();
  ASSERT_TRUE(key.has_value());
  // The key file sits two levels below the data home's application folder.
  EXPECT_EQ(key->parent_path().parent_path(), data_.path() / "com.kelmworks.tavrin2");
  EXPECT_EQ(std::filesystem::file_size(*key), kSealingKeyBytes);
  EXPECT_EQ(mode_of(*key), 0600u);
  // The folder's 0700 and the file's 0600 leave the key readable by its owner alone.
  EXPECT_EQ(mode_of(key->parent_path()), 0700u);
  // Nothing is left behind by the creation.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(key->parent_path()), {}), 1);
}

TEST_F(SecretSeal, SealedTextHidesThePasswordAndRoundTrips) {
  const std::string password = "hunter2-Passw0rd";
  auto sealed = seal_secret(password);
  ASSERT_TRUE(sealed.has_value()) << sealed.error();
  EXPECT_TRUE(sealed->starts_with("sealed:v1:"));
  // Every 4-byte slice of the password is searched for, so no readable run of it may appear in the
  // sealed text.
  for (std::size_t i = 0; i + 4 <= password.size(); ++i) {
    EXPECT_EQ(sealed->find(password.substr(i, 4)), std::string::npos) << password.substr(i, 4);
  }
  // The first 8 characters of the password's base64 must be absent too, which rules out a body
  // that is only encoded.
  EXPECT_EQ(sealed->find(tavrin::core::base64_encode(password).substr(0, 8)), std::string::npos);
  EXPECT_TRUE(is_sealed(*sealed));
  EXPECT_EQ(unseal_secret(*sealed).value(), password);

  // A fresh nonce each time: the same password seals differently.
  EXPECT_NE(seal_secret(password).value(), *sealed);
}

TEST_F(SecretSeal, RoundTripsEmptyUnicodeAndBinaryText) {
  // The inputs are empty text, multi-byte UTF-8, text with an embedded NUL (built with an explicit
  // length) and 5000 bytes. Each must come back unchanged.
  for (std::string text : {std::string(), std::string("p\xC3\xA4ss \xE2\x82\xAC"), std::string("a\0b", 3),
                           std::string(5000, 'x')}) {
    auto sealed = seal_secret(text);
    ASSERT_TRUE(sealed.has_value()) << sealed.error();
    EXPECT_TRUE(is_sealed(*sealed));
    EXPECT_EQ(unseal_secret(*sealed).value(), text);
  }
}

TEST_F(SecretSeal, KeyIsKeptBetweenSeals) {
  auto first = seal_secret("one").value();
  auto key = load_sealing_key(false).value();
  auto second = seal_secret("two").value();
  // The key read after the first seal is still the key after the second, so sealing reuses an
  // existing key.
  EXPECT_EQ(load_sealing_key(false).value(), key);
  EXPECT_EQ(unseal_secret(first).value(), "one");
  EXPECT_EQ(unseal_secret(second).value(), "two");
}

TEST_F(SecretSeal, AnotherUsersKeyCannotUnseal) {
  auto sealed = seal_secret("secret").value();
  TempDir other;
  // Pointing XDG_DATA_HOME at another empty folder leaves no key to unseal with.
  ScopedEnv other_env("XDG_DATA_HOME", other.path().string());
  auto missing = unseal_secret(sealed);
  ASSERT_FALSE(missing.has_value());
  EXPECT_NE(missing.error().find("missing"), std::string::npos) << missing.error();
  EXPECT_FALSE(std::filesystem::exists(*sealing_key_path())) << "unsealing must not create a key";

  // Sealing anything in the new folder creates a different key, after which the first value fails
  // with a different message than a missing key gives.
  ASSERT_TRUE(seal_secret("unrelated").has_value());
  auto wrong = unseal_secret(sealed);
  ASSERT_FALSE(wrong.has_value());
  EXPECT_NE(wrong.error().find("cannot be opened"), std::string::npos) << wrong.error();
}

TEST_F(SecretSeal, AlteredValuesFailCleanly) {
  auto sealed = seal_secret("secret");
  ASSERT_TRUE(sealed.has_value()) << sealed.error();
  auto body = tavrin::core::base64_decode(std::string_view(*sealed).substr(kSealedPrefix.size())).value();
  // Flip one bit in the nonce, the ciphertext and the tag in turn.
  for (std::size_t at : {std::size_t{0}, std::size_t{12}, body.size() - 1}) {
    std::string altered = body;
    // XOR with 1 flips the lowest bit of one byte. Any such change must make unsealing fail.
    altered[at] = static_cast<char>(altered[at] ^ 0x01);
    auto result = unseal_secret(std::string(kSealedPrefix) + tavrin::core::base64_encode(altered));
    EXPECT_FALSE(result.has_value()) << "byte " << at;
  }
  // A body moved under another version prefix does not open either.
  EXPECT_FALSE(unseal_secret("sealed:v2:" + sealed->substr(kSealedPrefix.size())).has_value());
  // Truncated and malformed values.
  EXPECT_FALSE(unseal_secret(sealed->substr(0, sealed->size() - 4)).has_value());
  // A body cut to 27 bytes must fail even though it is valid base64.
  EXPECT_FALSE(unseal_secret(std::string(kSealedPrefix) + tavrin::core::base64_encode(body.substr(0, 27))).has_value());
  // Extra characters after the base64 body are refused, not ignored.
  EXPECT_FALSE(unseal_secret(*sealed + "AAAA").has_value());
}

TEST_F(SecretSeal, PlainTextIsNotSealed) {
  // Neither is_sealed nor unseal_secret accepts empty text, a bare prefix, invalid or too-short
  // base64, an uppercase prefix or another version.
  for (const char* text : {"", "hunter2", "sealed:v1:", "sealed:v1:not base64!", "sealed:v1:QUJD",
                           "SEALED:V1:AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA",
                           "sealed:v2:AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"}) {
    EXPECT_FALSE(is_sealed(text)) << text;
    EXPECT_FALSE(unseal_secret(text).has_value()) << text;
  }
  EXPECT_TRUE(is_sealed("sealed:v1:AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"));
}

TEST_F(SecretSeal, DamagedKeyFileIsReportedAndKept) {
  ASSERT_TRUE(seal_secret("x").has_value());
  auto key = *sealing_key_path();
  // Cutting the key file to 5 bytes damages it. Sealing must report this and leave the file as it
  // is rather than replace it.
  std::filesystem::resize_file(key, 5);
  auto sealed = seal_secret("y");
  ASSERT_FALSE(sealed.has_value());
  EXPECT_NE(sealed.error().find("damaged"), std::string::npos) << sealed.error();
  EXPECT_EQ(std::filesystem::file_size(key), 5u);
}

TEST_F(SecretSeal, RacingFirstSealsAgreeOnOneKey) {
  // Eight threads seal at once before any key exists. Each result must unseal with the one key
  // left, and the key folder must hold a single file.
  constexpr int kThreads = 8;
  std::vector<std::string> sealed(kThreads);
  {
    // Each jthread joins when the vector leaves this block, so every seal has finished before the
    // checks.
    std::vector<std::jthread> threads;
    for (int i = 0; i < kThreads; ++i) {
      // value_or("") turns a failed seal into text that unseal_secret refuses, so the check below
      // fails.
      threads.emplace_back([&sealed, i] { sealed[i] = seal_secret(std::to_string(i)).value_or(""); });
    }
  }
  for (int i = 0; i < kThreads; ++i) {
    auto plain = unseal_secret(sealed[i]);
    ASSERT_TRUE(plain.has_value()) << i << ": " << plain.error();
    EXPECT_EQ(*plain, std::to_string(i));
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(sealing_key_path()->parent_path()), {}), 1);
}

TEST(SecretSealWithoutFolder, FailsWithAText) {
  // With neither HOME nor XDG_DATA_HOME set there is no folder for a key, so sealing fails with
  // text.
  ScopedEnv home("HOME", std::nullopt);
  ScopedEnv data("XDG_DATA_HOME", std::nullopt);
  auto sealed = seal_secret("x");
  ASSERT_FALSE(sealed.has_value());
  EXPECT_FALSE(sealed.error().empty());
}

}  // namespace
