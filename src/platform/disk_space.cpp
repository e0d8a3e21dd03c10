/*
 * Asks statvfs for the volume's counts and multiplies the blocks free to unprivileged users by the
 * fragment size, widening both to 64 bits first.
 */
#include "platform/disk_space.hpp"

#include <sys/statvfs.h>

#include <cerrno>
#include <system_error>

namespace tavrin::platform {

core::Result<std::uint64_t> free_bytes_available(const std::filesystem::path& path) {
  struct statvfs info {};
  if (::statvfs(path.c_str(), &info) != 0) return core::fail(std::system_category().message(errno));
  // For example, 1000 available blocks of 4096 bytes give 4,096,000.
  return static_cast<std::uint64_t>(info.f_bavail) * static_cast<std::uint64_t>(info.f_frsize);
}

}  // namespace tavrin::platform
