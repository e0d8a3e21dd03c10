// The start of a recording run: the checks that a recording can be made, the
// run's shared records, one session thread per armed camera and the watch.
#pragma once
#include "core/result.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavrin::ndi {

class NdiRecorder;

// NDI's recording program on this platform.
inline constexpr std::string_view kRecorderProgramName = "ndi-record";

// Where the program is looked for: "../Helpers" beside this program's own
// executable, the executable's own folder, then `vendor_folder` (the
// "vendor/ndi" folder of the project the program was built from).
struct RecorderProgramSearch {
  std::optional<std::filesystem::path> program_folder;
  std::optional<std::filesystem::path> vendor_folder;
};

// Starts recording every camera that is armed in the settings and enabled in
// `enabled` (the desk's flags, in channel order); `names` are the desk's
// channel names. Blocks for the checks and the thread starts. Every outcome
// is kept as the last start error, emitted as "rec-status" and told to the
// control port.
core::Result<void> start_ndi_recording(NdiRecorder& recorder, const std::vector<std::string>& names,
                                       const std::vector<bool>& enabled);

// `folder` (the setting's text for folder `letter`) exists, is a folder and
// takes a file.
core::Result<std::filesystem::path> check_recording_folder(std::string_view letter, const std::string& folder);

core::Result<std::filesystem::path> find_recorder_program(const RecorderProgramSearch& search);

// One file label per (camera number, desk name): the trimmed name with "/",
// "\", ":" and control characters as "-", "Camera N" for a blank one; labels
// equal but for letter case get " (N)".
std::vector<std::string> camera_file_labels(const std::vector<std::pair<std::uint32_t, std::string>>& cameras);

}  // namespace tavrin::ndi
