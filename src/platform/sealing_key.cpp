/*
 * Finds, reads and, when asked, creates the per-user key file. load_sealing_key resolves the path,
 * then loops: read_key returns the bytes, nothing for a missing file, or an error. On a missing
 * file with `create` set, it calls create_key once and reads again, so the bytes returned always
 * come from the file on disk, whichever racing process linked it first. Fd closes each descriptor
 * on every return path.
 */
#include "platform/sealing_key.hpp"

#include <fcntl.h>
#include <openssl/crypto.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <system_error>

#include "platform/data_folders.hpp"

namespace tavrin::platform {
namespace {

using Path = std::filesystem::path;

// Owns one descriptor and closes it at scope end, so every early return below releases it; a
// negative value from a failed open is never closed.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }

 private:
  int fd_;
};

// Turns an operation word, a path and an errno value into the user-facing text, with the system's
// message for `code` at the end.
std::unexpected<std::string> failure(const char* what, const Path& path, int code) {
  return core::fail("Cannot " + std::string(what) + " the key for sealed passwords (" + path.string() +
                    "): " + std::system_category().message(code));
}

std::unexpected<std::string> damaged(const Path& path) {
  return core::fail("The key for sealed passwords (" + path.string() + ") is damaged.");
}

// The key file's bytes, or nullopt when there is no key file.
core::Result<std::optional<std::string>> read_key(const Path& path) {
  // O_NOFOLLOW makes a symlink at the key path fail to open, so it is reported as an error rather
  // than followed; O_CLOEXEC keeps the descriptor out of child processes.
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  if (!fd.valid()) {
    // Only ENOENT counts as "no key". Any other open failure is an error, so load_sealing_key
    // never replaces a key it merely could not open.
    if (errno == ENOENT) return std::nullopt;
    return failure("read", path, errno);
  }
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) return failure("read", path, errno);
  // Checked on the open descriptor: anything other than a regular file of exactly kSealingKeyBytes
  // is damaged, not missing, so it is never overwritten.
  if (!S_ISREG(info.st_mode) || static_cast<std::size_t>(info.st_size) != kSealingKeyBytes) return damaged(path);
  std::string key(kSealingKeyBytes, '\0');
  std::size_t got = 0;
  // Reads until all 32 bytes arrive, retrying on EINTR; end of file before that means the file
  // shrank after fstat, which counts as damaged.
  while (got < key.size()) {
    ssize_t n = ::read(fd.get(), key.data() + got, key.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return failure("read", path, errno);
    if (n == 0) return damaged(path);
    got += static_cast<std::size_t>(n);
  }
  return key;
}

// Makes every missing folder of the path with mode 0700.
core::Result<void> make_private_folders(const Path& folder) {
  Path partial;
  // Builds the path one component at a time and calls mkdir on each prefix; folders that already
  // exist give EEXIST and keep their own mode.
  for (const Path& part : folder) {
    partial /= part;
    if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) return failure("store", partial, errno);
  }
  return {};
}

core::Result<void> write_all(int fd, const std::string& bytes, const Path& path) {
  std::size_t done = 0;
  // Continues after a short write from where it stopped, retrying on EINTR.
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return failure("store", path, errno);
    done += static_cast<std::size_t>(n);
  }
  return {};
}

// Writes a fresh key to a private temporary file and links it into place.
// link() never replaces an existing file: when another process got there
// first, its key stands and ours is dropped.
core::Result<void> create_key(const Path& path) {
  if (auto made = make_private_folders(path.parent_path()); !made) return made;
  std::string key(kSealingKeyBytes, '\0');
  std::string salt(8, '\0');
  if (RAND_bytes(reinterpret_cast<unsigned char*>(key.data()), static_cast<int>(key.size())) != 1 ||
      RAND_bytes(reinterpret_cast<unsigned char*>(salt.data()), static_cast<int>(salt.size())) != 1) {
    return core::fail("Cannot create the key for sealed passwords: no random numbers available.");
  }
  // Example: pid 4242 and 8 salt bytes give "seal.key.4242.<16 hex digits>.tmp", a name no other
  // process or earlier attempt picks.
  std::string unique = "." + std::to_string(::getpid()) + ".";
  for (unsigned char c : salt) {
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02x", c);
    unique += hex;
  }
  Path temp = path;
  temp += unique + ".tmp";

  // Runs as a lambda so the wipe and unlink after it happen on every outcome.
  core::Result<void> written = [&]() -> core::Result<void> {
    Fd fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!fd.valid()) return failure("store", temp, errno);
    // Sets 0600 exactly, whatever the umask did to the mode given at creation.
    if (::fchmod(fd.get(), 0600) != 0) return failure("store", temp, errno);
    if (auto ok = write_all(fd.get(), key, temp); !ok) return ok;
    // Flushes the bytes before the final name exists, so the key file is never seen without its
    // content.
    if (::fsync(fd.get()) != 0) return failure("store", temp, errno);
    // EEXIST means another process linked its key first; that counts as success, and the next read
    // returns its key.
    if (::link(temp.c_str(), path.c_str()) != 0 && errno != EEXIST) return failure("store", path, errno);
    return {};
  }();
  // The in-memory copy is wiped; the caller gets the bytes read back from the file.
  OPENSSL_cleanse(key.data(), key.size());
  ::unlink(temp.c_str());
  if (!written) return written;

  // Flushes the folder so the new entry survives a crash. A failure here is ignored because the
  // key is already in place.
  Fd folder(::open(path.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.valid()) ::fsync(folder.get());
  return {};
}

}  // namespace

std::optional<Path> sealing_key_path() {
  auto folder = local_folder();
  if (!folder) return std::nullopt;
  return *folder / kAppIdentifier / "keys" / "seal.key";
}

core::Result<std::string> load_sealing_key(bool create) {
  auto path = sealing_key_path();
  if (!path) return core::fail("No folder for the key of sealed passwords (neither XDG_DATA_HOME nor HOME is set).");
  // Runs at most twice. The pass after create_key has `created` set, so a file that is still
  // missing ends in an error instead of another attempt.
  for (bool created = false;; created = true) {
    auto existing = read_key(*path);
    if (!existing) return std::unexpected(existing.error());
    if (*existing) return std::move(**existing);
    if (!create || created) {
      return core::fail("The key for sealed passwords (" + path->string() + ") is missing.");
    }
    if (auto made = create_key(*path); !made) return std::unexpected(made.error());
  }
}

}  // namespace tavrin::platform
