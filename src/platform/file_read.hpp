// Reading a whole file.
#pragma once
#include "core/result.hpp"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace tavrin::platform {

// The file's bytes; absent when there is no file at `path`; the system's text
// when there is one that cannot be read.
core::Result<std::optional<std::string>> read_file_if_present(const std::filesystem::path& path);

// The file's bytes when it holds at most `limit` of them; none when it holds
// more (reading stops there). The system's text when it cannot be opened or read.
core::Result<std::optional<std::string>> read_file_up_to(const std::filesystem::path& path, std::size_t limit);

}  // namespace tavrin::platform
