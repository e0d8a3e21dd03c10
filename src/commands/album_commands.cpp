/*
 * Registers the clips window's commands, each of which reads its arguments, then the shared state,
 * then the channel's camera host before touching the card. album_info, album_list, album_download,
 * album_target and album_open take the host from album_host. album_format and album_delete take it
 * from album_camera_host, which also refuses while the panel is locked or the channel is
 * recording. Any failure becomes the reply's error text. Commands with no data to return reply
 * app::kNullReply. album_download hands the copy to download_clip with the runtime's blocking
 * context and reports its progress to every window.
 */
#include "commands/album_commands.hpp"

#include "app/app_state.hpp"
#include "app/dispatcher.hpp"
#include "app/obsbot_camera_host.hpp"
#include "camera/album_changes.hpp"
#include "camera/album_listing.hpp"
#include "camera/clip_download.hpp"
#include "camera/clip_path.hpp"
#include "channel/channel.hpp"
#include "core/json_writer.hpp"
#include "core/runtime.hpp"

namespace tavrin::commands {
namespace {

using app::CommandCall;
using Reply = core::Result<std::string>;

// Copies a clip of the channel's camera into a folder, reporting
// "album-progress" {path, done, total} to every window.
boost::asio::awaitable<core::Result<std::string>> album_download(app::AppHandle app, app::AppState& state,
                                                                  std::uint64_t index, camera::ClipDownload download) {
  // The host is looked up before anything is copied, and a failure is returned as it stands.
  auto host = co_await album_host(state, index);
  if (!host) co_return std::unexpected(std::move(host.error()));
  // The download arrives without a host and gets the channel's host here.
  download.host = std::move(*host);
  // The lambda captures the shell and the clip path by value, so every report names the clip. The
  // emit result is discarded, so a failed report does not stop the copy.
  auto progress = [shell = app.shell, path = download.path](std::uint64_t done, std::uint64_t total) {
    (void)shell->emit("album-progress", {{"path", path}, {"done", done}, {"total", total}});
  };
  // The download coroutine is created first and then awaited, and its string result is passed
  // straight back.
  auto downloading = camera::download_clip(std::move(download), app.runtime->blocking(), std::move(progress));
  co_return co_await std::move(downloading);
}

// The shared state, then the camera host of the channel as `host_of` gives it.
boost::asio::awaitable<core::Result<std::string>> call_host(
    const CommandCall& call, std::uint64_t index,
    boost::asio::awaitable<core::Result<std::string>> (*host_of)(app::AppState&, std::uint64_t)) {
  auto state = call.state();
  // Without the shared state the host is never looked up.
  if (!state) co_return core::fail(state.error());
  // host_of is album_host or album_camera_host, which decides how strict the lookup is.
  co_return co_await host_of(**state, index);
}

}  // namespace

boost::asio::awaitable<core::Result<std::string>> album_host(app::AppState& state, std::uint64_t index) {
  auto host = co_await app::obsbot_camera_host(state, index);
  // Every failure of obsbot_camera_host is replaced by kNoCardToLookAt, and its own text is
  // dropped.
  if (!host) co_return core::fail(std::string(kNoCardToLookAt));
  co_return std::move(*host);
}

boost::asio::awaitable<core::Result<std::string>> album_camera_host(app::AppState& state, std::uint64_t index) {
  // The lock check comes before any camera lookup, so a locked panel fails even on a channel
  // without a card.
  if (state.panel_locked.load()) co_return core::fail("The Tavrin panel is locked");
  auto host = co_await album_host(state, index);
  if (!host) co_return host;
  // Past the end of state.channels the recording check is skipped, and album_host's result alone
  // decides.
  if (index < state.channels.size()) {
    // This reads the channel's current state, not a published copy.
    const auto channel = co_await channel::live_channel_state(state.channels[index]);
    if (channel.isRecording) co_return core::fail("Stop the camera's recording first.");
  }
  co_return host;
}

boost::asio::awaitable<core::Result<AlbumTarget>> read_album_target(app::AppState& state, std::uint64_t index) {
  auto host = co_await album_host(state, index);
  if (!host) co_return std::unexpected(std::move(host.error()));
  // The name stays empty when the index is beyond the desk's channels.
  AlbumTarget target{.host = std::move(*host)};
  {
    // The desk lock lives only inside this block and is released before returning.
    auto desk = co_await state.desk.lock();
    if (index < desk->channels.size()) target.name = desk->channels[index].name;
  }
  co_return target;
}

void register_album_commands(app::Dispatcher& dispatcher) {
  dispatcher.add_async("album_info", [](CommandCall call) -> boost::asio::awaitable<Reply> {
    // An argument error is returned before the shared state is even fetched.
    auto index = call.arg<std::uint64_t>("index");
    if (!index) co_return core::fail(index.error());
    auto host = co_await call_host(call, *index, album_host);
    if (!host) co_return core::fail(host.error());
    auto info = co_await camera::read_album_info(std::move(*host));
    if (!info) co_return core::fail(info.error());
    co_return core::write_json_compact(camera::to_json(*info));
  });
  dispatcher.add_async("album_list", [](CommandCall call) -> boost::asio::awaitable<Reply> {
    auto index = call.arg<std::uint64_t>("index");
    if (!index) co_return core::fail(index.error());
    // Offset and count go to list_album_clips unchanged.
    auto offset = call.arg<std::uint32_t>("offset");
    if (!offset) co_return core::fail(offset.error());
    auto count = call.arg<std::uint32_t>("count");
    if (!count) co_return core::fail(count.error());
    auto host = co_await call_host(call, *index, album_host);
    if (!host) co_return core::fail(host.error());
    auto clips = co_await camera::list_album_clips(std::move(*host), *offset, *count);
    if (!clips) co_return core::fail(clips.error());
    // The reply keeps the listing's order, and an empty listing replies "[]".
    nlohmann::ordered_json reply = nlohmann::ordered_json::array();
    for (const auto& clip : *clips) reply.push_back(camera::to_json(clip));
    co_return core::write_json_compact(reply);
  });
  dispatcher.add_async("album_download", [](CommandCall call) -> boost::asio::awaitable<Reply> {
    auto index = call.arg<std::uint64_t>("index");
    if (!index) co_return core::fail(index.error());
    auto path = call.arg<std::string>("path");
    if (!path) co_return core::fail(path.error());
    auto preview = call.arg<bool>("preview");
    if (!preview) co_return core::fail(preview.error());
    auto dir = call.arg<std::string>("dir");
    if (!dir) co_return core::fail(dir.error());
    auto name = call.arg<std::optional<std::string>>("name");
    if (!name) co_return core::fail(name.error());
    // The state is fetched only after all five arguments have parsed.
    auto state = call.state();
    if (!state) co_return core::fail(state.error());
    camera::ClipDownload download{.path = std::move(*path), .preview = *preview, .dir = std::move(*dir),
                                  .name = std::move(*name)};
    auto saved = co_await album_download(call.app(), **state, *index, std::move(download));
    if (!saved) co_return core::fail(saved.error());
    // The string download_clip yields is sent back as a JSON string.
    co_return core::write_json_compact(nlohmann::json(*saved));
  });
  dispatcher.add_async("album_format", [](CommandCall call) -> boost::asio::awaitable<Reply> {
    auto index = call.arg<std::uint64_t>("index");
    if (!index) co_return core::fail(index.error());
    auto host = co_await call_host(call, *index, album_camera_host);
    if (!host) co_return core::fail(host.error());
    auto formatted = co_await camera::format_card(std::move(*host));
    if (!formatted) co_return core::fail(formatted.error());
    co_return std::string(app::kNullReply);
  });
  dispatcher.add_async("album_delete", [](CommandCall call) -> boost::asio::awaitable<Reply> {
    auto index = call.arg<std::uint64_t>("index");
    if (!index) co_return core::fail(index.error());
    auto paths = call.arg<std::vector<std::string>>("paths");
    if (!paths) co_return core::fail(paths.error());
    auto host = co_await call_host(call, *index, album_camera_host);
    if (!host) co_return core::fail(host.error());
    // An empty list succeeds without calling the camera, but only after the guard has passed.
    if (paths->empty()) co_return std::string(app::kNullReply);
    // Every path is checked before anything is deleted, so one bad path means no clip is deleted
    // at all.
    for (const auto& path : *paths) {
      if (!camera::is_clip_path(path)) co_return core::fail("Not a clip on the card: " + path);
    }
    auto deleted = co_await camera::delete_clips(std::move(*host), std::move(*paths));
    if (!deleted) co_return core::fail(deleted.error());
    co_return std::string(app::kNullReply);
  });
  dispatcher.add_async("album_target", [](CommandCall call) -> boost::asio::awaitable<Reply> {
    auto index = call.arg<std::uint64_t>("index");
    if (!index) co_return core::fail(index.error());
    auto state = call.state();
    if (!state) co_return core::fail(state.error());
    auto target = co_await read_album_target(**state, *index);
    if (!target) co_return core::fail(target.error());
    // The reply is an object with host first, then name.
    nlohmann::ordered_json reply{{"host", target->host}, {"name", target->name}};
    co_return core::write_json_compact(reply);
  });
  // The shell makes the window on its main thread, whichever thread calls.
  dispatcher.add_async("album_open", [](CommandCall call) -> boost::asio::awaitable<Reply> {
    auto index = call.arg<std::uint64_t>("index");
    if (!index) co_return core::fail(index.error());
    auto state = call.state();
    if (!state) co_return core::fail(state.error());
    auto target = co_await read_album_target(**state, *index);
    if (!target) co_return core::fail(target.error());
    // The title is "Clips — " plus the stored name, so a channel named "Stage" gives "Clips —
    // Stage".
    auto opened = call.app().shell->open_clips_window(*index, "Clips — " + target->name);
    if (!opened) co_return core::fail(opened.error());
    co_return std::string(app::kNullReply);
  });
}

}  // namespace tavrin::commands
