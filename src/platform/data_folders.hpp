// The per-user data folders and the application's files in them. Every
// function asks the environment afresh; a folder that cannot be determined
// makes the path absent.
#pragma once
#include <filesystem>
#include <optional>
#include <string_view>

#include "context/identity.hpp"

namespace tavrin::platform {

// Names the application's folder inside each data folder.
inline constexpr std::string_view kAppIdentifier = context::identifier;

// Settings that follow the user: $XDG_CONFIG_HOME, else $HOME/.config.
std::optional<std::filesystem::path> roaming_folder();

// Data that stays on this machine: $XDG_DATA_HOME, else $HOME/.local/share.
std::optional<std::filesystem::path> local_folder();

// roaming folder / identifier / "desk.json"
std::optional<std::filesystem::path> desk_json_path();

// roaming folder / identifier / "recording.json"
std::optional<std::filesystem::path> recording_json_path();

// local folder / identifier / "logs"
std::optional<std::filesystem::path> log_folder();

// local folder / identifier / "logs" / "ndi.log"
std::optional<std::filesystem::path> ndi_log_path();

// local folder / identifier / "logs" / "tavrin.log"
std::optional<std::filesystem::path> app_log_path();

}  // namespace tavrin::platform
