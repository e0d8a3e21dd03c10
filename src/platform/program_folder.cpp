/*
 * Reads the /proc/self/exe link, which Linux points at the running executable, and returns its
 * parent folder. An unreadable link or a path without a parent gives none.
 */
#include "platform/program_folder.hpp"

#include <system_error>

namespace tavrin::platform {

std::optional<std::filesystem::path> program_folder() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error || !program.has_parent_path()) return std::nullopt;
  return program.parent_path();
}

}  // namespace tavrin::platform
