// Reading a whole file.
#pragma once
#include "core/result.hpp"

#include <filesystem>
#include <optional>
#include <string>

namespace tavrin::platform {

// The file's bytes; absent when there is no file at `path`; the system's text
// when there is one that cannot be read.
core::Result<std::optional<std::string>> read_file_if_present(const std::filesystem::path& path);

}  // namespace tavrin::platform
