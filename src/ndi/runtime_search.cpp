/*
 * Lists where the NDI runtime library may be, in the order to try them. runtime_candidates joins
 * the program folder, the folders named by environment variables, a recursive search of the vendor
 * folders and finally the bare file names. search_runtime_folder does the recursive part.
 */
#include "ndi/runtime_search.hpp"

#include "core/unicode.hpp"
#include "platform/program_folder.hpp"

#include <algorithm>
#include <cstdlib>
#include <system_error>

namespace tavrin::ndi {
namespace {

namespace fs = std::filesystem;

// Depth 3 covers a vendor folder and two levels of subfolders, since subfolders are no longer
// entered once depth reaches 1.
constexpr std::size_t kVendorSearchDepth = 3;

void add_file_names(const fs::path& folder, std::vector<fs::path>& out) {
  for (auto name : kRuntimeFileNames) out.push_back(folder / name);
}

bool is_runtime_file_name(const std::string& name) {
  return std::any_of(std::begin(kRuntimeFileNames), std::end(kRuntimeFileNames),
                     [&](std::string_view wanted) { return core::equals_ignore_ascii_case(name, wanted); });
}

}  // namespace

RuntimeSearch system_runtime_search() {
  RuntimeSearch search;
  search.program_folder = platform::program_folder();
  search.vendor_folders = {"/opt/ndi", "/usr/local/ndi"};
  return search;
}

std::vector<fs::path> runtime_candidates(const RuntimeSearch& search) {
  std::vector<fs::path> out;
  if (search.program_folder) add_file_names(*search.program_folder, out);
  for (auto variable : kRuntimeFolderVariables)
    if (const char* folder = std::getenv(std::string(variable).c_str())) add_file_names(folder, out);
  for (const auto& folder : search.vendor_folders) {
    auto found = search_runtime_folder(folder, kVendorSearchDepth);
    out.insert(out.end(), found.begin(), found.end());
  }
  for (auto name : kRuntimeFileNames) out.emplace_back(name);
  return out;
}

std::vector<fs::path> search_runtime_folder(const fs::path& folder, std::size_t depth) {
  std::vector<fs::directory_entry> entries;
  std::error_code error;
  fs::directory_iterator it(folder, error);
  if (error) return {};
  // A listing error partway through stops the walk but keeps the entries already read.
  for (; it != fs::directory_iterator(); it.increment(error)) {
    if (error) break;
    entries.push_back(*it);
  }
  // Sorting in descending byte order means "v6" is visited before "v5" and "libndi.so.6" before
  // "libndi.so.5".
  std::sort(entries.begin(), entries.end(), [](const fs::directory_entry& a, const fs::directory_entry& b) {
    return a.path().filename().native() > b.path().filename().native();
  });
  std::vector<fs::path> matches;
  std::vector<fs::path> below;
  for (const auto& entry : entries) {
    std::error_code kind_error;
    // An entry whose kind cannot be read counts as not a directory and is then tested as a file
    // name.
    if (entry.is_directory(kind_error)) {
      if (depth < 2) continue;
      auto found = search_runtime_folder(entry.path(), depth - 1);
      below.insert(below.end(), found.begin(), found.end());
    } else if (is_runtime_file_name(entry.path().filename().native())) {
      matches.push_back(entry.path());
    }
  }
  matches.insert(matches.end(), below.begin(), below.end());
  return matches;
}

}  // namespace tavrin::ndi
