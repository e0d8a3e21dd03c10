#include "platform/file_replace.hpp"

#include "platform/fd_write.hpp"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace tavrin::platform {
namespace {

core::Result<void> write_flushed(const std::filesystem::path& path, std::string_view content, mode_t mode) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
  if (fd < 0) return core::fail(system_error_text(errno));
  // An old temporary file keeps its mode through O_CREAT, and umask narrows a new one.
  core::Result<void> result = ::fchmod(fd, mode) == 0 ? write_all(fd, content) : core::fail(system_error_text(errno));
  if (result && ::fsync(fd) != 0) result = core::fail(system_error_text(errno));
  if (::close(fd) != 0 && result) result = core::fail(system_error_text(errno));
  return result;
}

// Makes the rename itself durable; the files are correct whether or not this works.
void flush_folder(const std::filesystem::path& folder) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

core::Result<void> replace_file(const std::filesystem::path& target, const std::filesystem::path& temporary,
                                std::string_view content, std::filesystem::perms permissions) {
  auto written = write_flushed(temporary, content, static_cast<mode_t>(permissions));
  if (written && ::rename(temporary.c_str(), target.c_str()) != 0) written = core::fail(system_error_text(errno));
  if (!written) {
    ::unlink(temporary.c_str());
    return written;
  }
  flush_folder(target.parent_path());
  return {};
}

core::Result<void> create_folders(const std::filesystem::path& folder, std::filesystem::perms permissions) {
  std::filesystem::path partial;
  for (const auto& part : folder) {
    partial /= part;
    if (::mkdir(partial.c_str(), static_cast<mode_t>(permissions)) == 0) {
      // umask may have narrowed the mode; a new folder gets exactly what was asked.
      ::chmod(partial.c_str(), static_cast<mode_t>(permissions));
    } else if (errno != EEXIST) {
      return core::fail(system_error_text(errno));
    }
  }
  if (!partial.empty() && !std::filesystem::is_directory(partial)) return core::fail(system_error_text(ENOTDIR));
  return {};
}

std::filesystem::path with_suffix(const std::filesystem::path& path, std::string_view suffix) {
  std::filesystem::path out = path;
  out += suffix;
  return out;
}

}  // namespace tavrin::platform
