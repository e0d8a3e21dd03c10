/*
 * Builds the per-user paths from environment variables. Each public function takes an XDG variable
 * when it holds an absolute path, else HOME plus a fixed subfolder, then adds the application's
 * identifier and a file or folder name. Absence passes through every join, so with no usable XDG
 * variable and no absolute HOME every derived path is empty instead of relative to the working
 * folder.
 */
#include "platform/data_folders.hpp"

#include <cstdlib>

namespace tavrin::platform {
namespace {

// An absolute path from the environment variable, or none. Relative values
// are ignored, as the XDG base directory rules require.
std::optional<std::filesystem::path> absolute_from_env(const char* name) {
  const char* value = std::getenv(name);
  // A variable set to the empty string counts as unset.
  if (value == nullptr || *value == '\0') return std::nullopt;
  std::filesystem::path path(value);
  if (!path.is_absolute()) return std::nullopt;
  return path;
}

// For example, with XDG_CONFIG_HOME unset or relative and HOME=/home/u, the result for ".config"
// is /home/u/.config.
std::optional<std::filesystem::path> xdg_folder(const char* variable, const char* under_home) {
  if (auto folder = absolute_from_env(variable)) return folder;
  if (auto home = absolute_from_env("HOME")) return *home / under_home;
  return std::nullopt;
}

// An absent folder stays absent, so one missing base folder makes each path built on it absent
// too.
std::optional<std::filesystem::path> join(std::optional<std::filesystem::path> folder, std::string_view name) {
  if (!folder) return std::nullopt;
  return *folder / name;
}

std::optional<std::filesystem::path> app_folder(std::optional<std::filesystem::path> base) {
  return join(std::move(base), kAppIdentifier);
}

}  // namespace

std::optional<std::filesystem::path> roaming_folder() { return xdg_folder("XDG_CONFIG_HOME", ".config"); }

std::optional<std::filesystem::path> local_folder() { return xdg_folder("XDG_DATA_HOME", ".local/share"); }

std::optional<std::filesystem::path> desk_json_path() { return join(app_folder(roaming_folder()), "desk.json"); }

std::optional<std::filesystem::path> recording_json_path() {
  return join(app_folder(roaming_folder()), "recording.json");
}

std::optional<std::filesystem::path> log_folder() { return join(app_folder(local_folder()), "logs"); }

std::optional<std::filesystem::path> ndi_log_path() { return join(log_folder(), "ndi.log"); }

std::optional<std::filesystem::path> app_log_path() { return join(log_folder(), "tavrin.log"); }

}  // namespace tavrin::platform
