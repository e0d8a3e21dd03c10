// Where the NDI runtime library is looked for, in the order it is tried.
#pragma once
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace tavrin::ndi {

// The runtime's file names, newest major version first.
inline constexpr std::string_view kRuntimeFileNames[] = {"libndi.so.6", "libndi.so.5"};

// The environment variables that name a folder holding the runtime, in order.
inline constexpr std::string_view kRuntimeFolderVariables[] = {"NDI_RUNTIME_DIR_V6", "NDI_RUNTIME_DIR_V5",
                                                               "NDILIB_REDIST_FOLDER"};

// The starting points of the search.
struct RuntimeSearch {
  // The running program's own folder; absent when it cannot be had.
  std::optional<std::filesystem::path> program_folder;
  // Folders the vendor's installers use, searched three levels deep.
  std::vector<std::filesystem::path> vendor_folders;
};

// The program's folder and the vendor folders of this system.
RuntimeSearch system_runtime_search();

// Every candidate path, in the order to try them: each runtime file name in
// the program's folder, then in the folder of each variable that is set; every
// file found below the vendor folders; last the bare file names, which the
// system loader looks up itself. Nothing is tested for existence and a path
// may appear twice.
std::vector<std::filesystem::path> runtime_candidates(const RuntimeSearch& search);

// The runtime library files under `folder`: entries sorted by name, bytes
// descending; the folder's own matches (any runtime file name, ASCII case
// ignored) first, then those of its subfolders, which are searched with
// depth - 1 while depth is 2 or more. A folder that cannot be listed gives
// nothing.
std::vector<std::filesystem::path> search_runtime_folder(const std::filesystem::path& folder, std::size_t depth);

}  // namespace tavrin::ndi
