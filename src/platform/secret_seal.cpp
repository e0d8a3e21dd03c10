/*
 * Seals and unseals secrets with AES-256-GCM under the per-user key. seal_secret loads the key,
 * creating it if needed, encrypts under a fresh random nonce and returns the prefix plus the
 * Base64 of nonce, ciphertext and tag. unseal_secret first checks the form through sealed_body,
 * then loads the key without creating it and decrypts. A wrong key or an altered byte fails the
 * tag check. Both directions bind the prefix as authenticated data, and Key wipes the key bytes
 * when it goes out of scope.
 */
#include "platform/secret_seal.hpp"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>

#include "core/digest.hpp"
#include "platform/sealing_key.hpp"

namespace tavrin::platform {
namespace {

// Layout of a sealed body: 12 nonce bytes, then ciphertext as long as the plain text, then 16 tag
// bytes.
constexpr std::size_t kNonceBytes = 12;
constexpr std::size_t kTagBytes = 16;

struct CipherFree {
  void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using Cipher = std::unique_ptr<EVP_CIPHER_CTX, CipherFree>;

// Holds the key bytes and wipes them when done.
class Key {
 public:
  explicit Key(std::string bytes) : bytes_(std::move(bytes)) {}
  ~Key() { OPENSSL_cleanse(bytes_.data(), bytes_.size()); }
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;
  const unsigned char* data() const { return reinterpret_cast<const unsigned char*>(bytes_.data()); }

 private:
  std::string bytes_;
};

const unsigned char* bytes_of(std::string_view text) {
  return reinterpret_cast<const unsigned char*>(text.data());
}

unsigned char* bytes_of(std::string& text) { return reinterpret_cast<unsigned char*>(text.data()); }

// The version prefix is authenticated with the value, so a body cannot be
// moved under another version.
bool add_prefix_as_aad(EVP_CIPHER_CTX* ctx) {
  int ignored = 0;
  // With a null output buffer, the update feeds the bytes as additional authenticated data only;
  // no output length is produced.
  return EVP_CipherUpdate(ctx, nullptr, &ignored, bytes_of(kSealedPrefix), static_cast<int>(kSealedPrefix.size())) ==
         1;
}

core::Result<std::string> encrypt(const Key& key, std::string_view plain) {
  // Example: a 5-byte plain text gives 12 + 5 + 16 = 33 bytes, with the body at offset 12 and the
  // tag at 17.
  std::string out(kNonceBytes + plain.size() + kTagBytes, '\0');
  unsigned char* nonce = bytes_of(out);
  unsigned char* body = nonce + kNonceBytes;
  unsigned char* tag = body + plain.size();
  Cipher ctx(EVP_CIPHER_CTX_new());
  int n = 0;
  int final_n = 0;
  // The chain stops at the first failed step. The random nonce makes two seals of the same text
  // differ.
  if (RAND_bytes(nonce, kNonceBytes) != 1 || !ctx ||
      EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.data(), nonce) != 1 ||
      !add_prefix_as_aad(ctx.get()) ||
      EVP_EncryptUpdate(ctx.get(), body, &n, bytes_of(plain), static_cast<int>(plain.size())) != 1 ||
      EVP_EncryptFinal_ex(ctx.get(), body + n, &final_n) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagBytes, tag) != 1) {
    return core::fail("The password could not be sealed.");
  }
  return out;
}

core::Result<std::string> decrypt(const Key& key, std::string_view sealed) {
  const unsigned char* nonce = bytes_of(sealed);
  // Needs at least nonce plus tag bytes, which sealed_body ensures. Example: 33 bytes give
  // body_size 5 and a tag starting at offset 17.
  std::size_t body_size = sealed.size() - kNonceBytes - kTagBytes;
  const unsigned char* body = nonce + kNonceBytes;
  // Copied into its own string because the tag control call takes a non-const pointer.
  std::string tag(sealed.substr(kNonceBytes + body_size));
  std::string plain(body_size, '\0');
  Cipher ctx(EVP_CIPHER_CTX_new());
  int n = 0;
  int final_n = 0;
  if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.data(), nonce) != 1 ||
      !add_prefix_as_aad(ctx.get()) ||
      EVP_DecryptUpdate(ctx.get(), bytes_of(plain), &n, body, static_cast<int>(body_size)) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagBytes, tag.data()) != 1 ||
      EVP_DecryptFinal_ex(ctx.get(), bytes_of(plain) + n, &final_n) != 1) {
    // Wipes whatever partial plain text was produced before reporting the failure.
    OPENSSL_cleanse(plain.data(), plain.size());
    return core::fail("The sealed password cannot be opened with this user's key (it was sealed by another "
                      "user or machine, or altered).");
  }
  return plain;
}

// The decoded nonce | ciphertext | tag of a sealed value.
core::Result<std::string> sealed_body(std::string_view text) {
  if (!text.starts_with(kSealedPrefix)) return core::fail("The text is not a sealed value.");
  auto body = core::base64_decode(text.substr(kSealedPrefix.size()));
  // Sends a too-short body down the same "malformed" path as bad Base64; for example, a body of 20
  // decoded bytes is rejected here.
  if (body && body->size() < kNonceBytes + kTagBytes) body = core::fail("too short for nonce and tag");
  if (!body) return core::fail("The sealed value is malformed.");
  return body;
}

}  // namespace

core::Result<std::string> seal_secret(std::string_view plain) {
  auto key_bytes = load_sealing_key(true);
  if (!key_bytes) return std::unexpected(key_bytes.error());
  Key key(std::move(*key_bytes));
  auto sealed = encrypt(key, plain);
  if (!sealed) return sealed;
  return std::string(kSealedPrefix) + core::base64_encode(*sealed);
}

core::Result<std::string> unseal_secret(std::string_view sealed) {
  auto body = sealed_body(sealed);
  if (!body) return body;
  // Never creates a key: a new key could not open a value sealed earlier.
  auto key_bytes = load_sealing_key(false);
  if (!key_bytes) return std::unexpected(key_bytes.error());
  Key key(std::move(*key_bytes));
  return decrypt(key, *body);
}

// Checks only the form; whether this user's key opens the value is not tested.
bool is_sealed(std::string_view text) { return sealed_body(text).has_value(); }

}  // namespace tavrin::platform
