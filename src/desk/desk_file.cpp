/*
 * Loads desk.json once into a normalised desk, unsealing the passwords after parsing. It writes
 * the desk back in full through the serialiser that seals passwords. save_desk orders saves
 * through the file's own async mutex and copies the desk under the desk lock alone. It then runs
 * the blocking write on the pool, passing the start-up reader's error to the settings-file writer
 * on each save.
 */
#include "desk/desk_file.hpp"

#include "core/app_log.hpp"
#include "core/run_blocking.hpp"
#include "desk/desk_json_read.hpp"
#include "desk/desk_json_write.hpp"
#include "desk/normalize.hpp"
#include "platform/file_read.hpp"
#include "platform/secret_seal.hpp"
#include "platform/settings_file.hpp"


namespace tavrin::desk {
namespace {

namespace fs = std::filesystem;

constexpr auto kFileMode = fs::perms::owner_read | fs::perms::owner_write;

void report(const std::string& line) { core::log_warning(line); }

// A sealed password becomes its plain text; one that cannot be unsealed reads
// as empty so that it never reaches a camera as its password.
void unseal_password(std::string& password, const std::string& owner) {
  // A password that is not sealed is kept exactly as read.
  if (!platform::is_sealed(password)) return;
  auto plain = platform::unseal_secret(password);
  if (!plain) report("desk.json: the password of " + owner + " could not be unsealed (" + plain.error() +
                     "); it reads as empty");
  password = plain ? std::move(*plain) : std::string();
}

void unseal_passwords(Desk& desk) {
  for (auto& channel : desk.channels) unseal_password(channel.password, "channel " + std::to_string(channel.id));
  unseal_password(desk.tally.password, "the tally source");
}

}  // namespace

WorkingDeskRead read_working_desk(const std::optional<fs::path>& path) {
  // Starting from the default desk means a missing path, a missing file or a failed parse all
  // still yield a usable desk.
  WorkingDeskRead read{desk_default(), std::nullopt};
  if (path) {
    auto text = platform::read_file_if_present(*path);
    if (!text) {
      read.unreadable = text.error();
    } else if (*text) {
      auto desk = deserialize_desk(**text);
      if (desk) {
        read.desk = std::move(*desk);
        unseal_passwords(read.desk);
      } else {
        read.unreadable = desk.error();
      }
    }
  }
  // Normalisation runs on every path, the default desk included.
  read.desk = normalize_desk_channels(std::move(read.desk));
  return read;
}

DeskFile::DeskFile(std::optional<fs::path> path, boost::asio::thread_pool& blocking,
                   std::optional<std::string> unreadable)
    : path_(std::move(path)),
      blocking_(blocking),
      unreadable_(std::move(unreadable)) {}

void DeskFile::write(const Desk& desk) {
  if (!path_) return;
  auto text = serialize_desk_pretty(desk);
  if (!text) return report("desk.json: the desk was not saved: " + text.error());
  if (auto saved = platform::save_settings_file(*path_, unreadable_, *text, kFileMode); !saved)
    report("desk.json: the desk was not saved: " + saved.error());
}

boost::asio::awaitable<void> save_desk(core::Locked<Desk>& desk, DeskFile& file) {
  if (!file.path_) co_return;
  // Held until the write finishes, so two saves never overlap.
  auto order = co_await file.save_order_.lock();
  Desk copy;
  {
    // The desk lock is released before the blocking write starts.
    auto guard = co_await desk.lock();
    copy = snapshot_desk(*guard);
  }
  // copy is captured by reference. It lives in this frame until the awaited write completes.
  auto written = core::run_blocking(file.blocking_, [&] { file.write(copy); });
  co_await std::move(written);
}

}  // namespace tavrin::desk
