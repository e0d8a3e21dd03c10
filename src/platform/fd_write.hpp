// Writing bytes to an open file descriptor.
#pragma once
#include "core/result.hpp"

#include <string>
#include <string_view>

namespace tavrin::platform {

// The system's description of an errno value ("Permission denied").
std::string system_error_text(int error);

// Writes all of `content` to `fd`, resuming after interruptions; fails with
// the system's description.
core::Result<void> write_all(int fd, std::string_view content);

}  // namespace tavrin::platform
