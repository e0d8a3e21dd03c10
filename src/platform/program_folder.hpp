// The folder of the running program's own executable.
#pragma once
#include <filesystem>
#include <optional>

namespace tavrin::platform {

// Absent when the system cannot tell.
std::optional<std::filesystem::path> program_folder();

}  // namespace tavrin::platform
