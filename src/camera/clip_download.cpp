#include "camera/clip_download.hpp"

#include "camera/album_request.hpp"
#include "camera/camera_request.hpp"
#include "camera/clip_file_name.hpp"
#include "camera/clip_path.hpp"
#include "core/run_blocking.hpp"
#include "core/unicode.hpp"
#include "net/http_status.hpp"
#include "platform/file_replace.hpp"
#include "platform/part_file.hpp"

#include <string>

namespace tavrin::camera {
namespace {

using Clock = std::chrono::steady_clock;

// What the file writer gathers before each write.
constexpr std::size_t kWriteBuffer = 1024 * 1024;

// Removes the ".part" file unless the download keeps it: also when the task
// is ended in one of its waits, as the application's exit ends it.
class PartRemoval {
 public:
  explicit PartRemoval(std::filesystem::path part) : part_(std::move(part)) {}
  ~PartRemoval() {
    if (!kept_) {
      std::error_code error;
      std::filesystem::remove(part_, error);
    }
  }
  PartRemoval(const PartRemoval&) = delete;
  PartRemoval& operator=(const PartRemoval&) = delete;

  void keep() { kept_ = true; }

 private:
  std::filesystem::path part_;
  bool kept_ = false;
};

}  // namespace

boost::asio::awaitable<core::Result<std::string>> download_clip(ClipDownload download, boost::asio::thread_pool& pool,
                                                                ClipProgress progress, ClipDownloadTiming timing) {
  if (!is_clip_path(download.path)) co_return core::fail("Not a clip on the card: " + download.path);
  std::error_code error;
  if (!std::filesystem::is_directory(download.dir, error)) co_return core::fail("That folder is not there.");

  const std::string camera_path = (download.preview ? "/camera/album/SD/0/LRV/" : "/camera/album/SD/0/") + download.path;
  auto url = camera_url("http://", core::trim_white_space(download.host), camera_path);
  if (!url) co_return core::fail(camera_did_not_answer(url.error()));
  net::HttpRequest request;
  request.url = std::move(*url);
  request.head_timeout = timing.head;
  auto opening = camera_http_client().open(std::move(request));
  auto stream = co_await std::move(opening);
  if (!stream) {
    co_return core::fail(camera_did_not_answer(stream.error().timed_out ? "timed out" : stream.error().message));
  }
  if (!stream->head().success()) {
    co_return core::fail("The camera refused the clip (HTTP " + net::http_status_text(stream->head().status) + ").");
  }
  const std::uint64_t total = stream->head().content_length().value_or(0);

  const ClipFileReservation reserved(download.dir, download.path, download.preview, download.name);
  const std::filesystem::path part = platform::with_suffix(reserved.path(), ".part");
  // Each awaitable is named first: GCC 12 may destroy a lambda inside a
  // co_await expression twice.
  auto creating = core::run_blocking(pool, [&] { return platform::PartFile::create(part); });
  auto created = co_await std::move(creating);
  if (!created) co_return core::fail("Could not write the file (" + created.error() + ").");
  // Before the reservation goes: no other download can have taken the name.
  PartRemoval removal(part);
  platform::PartFile& file = *created;

  std::uint64_t done = 0;
  auto last_report = Clock::now();
  std::string buffer;
  std::optional<std::string> failure;
  for (;;) {
    auto piece = co_await stream->read_some(timing.piece);
    if (!piece) {
      failure = piece.error().timed_out ? "The camera stopped sending."
                                        : "The copy broke off (" + piece.error().message + ").";
      break;
    }
    if (piece->empty()) break;
    buffer += *piece;
    if (buffer.size() >= kWriteBuffer) {
      auto writing = core::run_blocking(pool, [&] { return file.write(buffer); });
      auto written = co_await std::move(writing);
      if (!written) {
        failure = "Could not write the file (" + written.error() + ").";
        break;
      }
      buffer.clear();
    }
    done += piece->size();
    if (const auto now = Clock::now(); now - last_report >= timing.progress) {
      last_report = now;
      progress(done, total);
    }
  }
  if (!failure) {
    auto flushing = core::run_blocking(pool, [&]() -> core::Result<void> {
      if (auto written = file.write(buffer); !written) return written;
      return file.close();
    });
    auto flushed = co_await std::move(flushing);
    if (!flushed) failure = std::move(flushed.error());
  }
  if (!failure && total != 0 && done != total) {
    failure = "Only " + std::to_string(done) + " of " + std::to_string(total) + " bytes arrived.";
  }
  if (failure) {
    auto removing = core::run_blocking(pool, [&] {
      (void)file.close();
      std::filesystem::remove(part, error);
    });
    co_await std::move(removing);
    removal.keep();
    co_return core::fail(std::move(*failure));
  }

  // A file that appeared at the destination since it was chosen stays: the
  // clip takes the next free name instead. The first name stays held until
  // then, and with it the ".part" file.
  std::optional<ClipFileReservation> moved;
  for (;;) {
    const std::filesystem::path& destination = moved ? moved->path() : reserved.path();
    auto renaming = core::run_blocking(pool, [&] { return platform::rename_no_replace(part, destination); });
    auto renamed = co_await std::move(renaming);
    if (renamed) break;
    if (renamed.error() != std::errc::file_exists) {
      removal.keep();
      co_return core::fail("Could not finish the file (" + renamed.error().message() + ").");
    }
    moved.reset();
    moved.emplace(download.dir, download.path, download.preview, download.name);
  }
  removal.keep();  // renamed: no ".part" is left
  progress(done, done);
  co_return (moved ? moved->path() : reserved.path()).string();
}

}  // namespace tavrin::camera
