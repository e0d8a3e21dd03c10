/*
 * Saves a settings file: makes its folder, moves an unreadable earlier file aside if there is one,
 * then writes the new text through a ".saving" file beside it.
 */
#include "platform/settings_file.hpp"

#include "platform/file_replace.hpp"
#include "platform/unreadable_file.hpp"

namespace tavrin::platform {

core::Result<void> save_settings_file(const std::filesystem::path& path, std::optional<std::string>& unreadable,
                                      std::string_view text, std::filesystem::perms permissions) {
  if (auto made = create_folders(path.parent_path(), std::filesystem::perms::owner_all); !made) return made;
  if (unreadable) {
    if (auto kept = keep_unreadable_file(path, *unreadable); !kept)
      return core::fail("the unreadable " + path.filename().string() + " could not be kept (" + kept.error() + ")");
    // Cleared only after the file was kept. If keeping fails, the reason stays, and the next save
    // tries again before replacing anything.
    unreadable.reset();
  }
  return replace_file(path, with_suffix(path, ".saving"), text, permissions);
}

}  // namespace tavrin::platform
