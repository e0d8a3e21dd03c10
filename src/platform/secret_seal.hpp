// Per-user protection of secrets kept in files (the passwords in desk.json).
// A sealed value is text: "sealed:v1:" followed by the Base64 of
// nonce | ciphertext | tag, made with AES-256-GCM under the key of
// sealing_key.hpp. It never holds any part of the plain text.
#pragma once
#include <string>
#include <string_view>

#include "core/result.hpp"

namespace tavrin::platform {

inline constexpr std::string_view kSealedPrefix = "sealed:v1:";

// Seals the text, creating this user's key on first use.
core::Result<std::string> seal_secret(std::string_view plain);

// The plain text of a sealed value. Fails for text that is not a sealed value,
// for a value sealed under another key and for a value that was altered.
core::Result<std::string> unseal_secret(std::string_view sealed);

// Whether the text has the form of a sealed value (prefix and a Base64 body
// long enough for nonce and tag); anything else is plain text.
bool is_sealed(std::string_view text);

}  // namespace tavrin::platform
