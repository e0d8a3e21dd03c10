// Free space of the volume that holds a path.
#pragma once
#include <cstdint>
#include <filesystem>

#include "core/result.hpp"

namespace tavrin::platform {

// The bytes the calling user may still write on the volume of `path`
// (space reserved for the superuser is not counted). The error is the
// system's text.
core::Result<std::uint64_t> free_bytes_available(const std::filesystem::path& path);

}  // namespace tavrin::platform
