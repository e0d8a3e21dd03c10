// The per-user key that seals secrets stored at rest. It lives in its own
// file, readable by the user alone, in the local data folder and never beside
// the files that hold sealed values.
#pragma once
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

#include "core/result.hpp"

namespace tavrin::platform {

inline constexpr std::size_t kSealingKeyBytes = 32;

// local folder / identifier / "keys" / "seal.key"; absent without a local folder.
std::optional<std::filesystem::path> sealing_key_path();

// The key's bytes. With `create`, a missing key file is made first: 32 random
// bytes, mode 0600, in a folder made with mode 0700. Creation is atomic, so
// processes that race to create it all end up with the same key.
core::Result<std::string> load_sealing_key(bool create);

}  // namespace tavrin::platform
