/*
 * Holds the bodies of the camera audio and link commands and registers audio_set and link_test.
 * Both bodies look up the channel's OBSBOT camera host and call the camera through the shared HTTP
 * client. They publish the reading only when the call succeeds, then return it. audio_set refuses
 * while the panel is locked, and link_test has no such check.
 */
#include "commands/audio_link_commands.hpp"

#include "app/app_state.hpp"
#include "app/audio_state_publisher.hpp"
#include "app/dispatcher.hpp"
#include "app/link_state_publisher.hpp"
#include "app/obsbot_camera_host.hpp"
#include "camera/camera_audio.hpp"
#include "camera/camera_link.hpp"
#include "camera/readings_json.hpp"
#include "core/json_writer.hpp"

#include <nlohmann/json.hpp>

namespace tavrin::commands {

using app::CommandCall;
using Reply = core::Result<std::string>;

boost::asio::awaitable<core::Result<camera::CameraAudioState>> change_camera_audio(app::AppState& state,
                                                                                   std::size_t index,
                                                                                   camera::AudioChange change) {
  auto host = co_await app::obsbot_camera_host(state, index);
  // Any host lookup failure is replaced by this fixed text.
  if (!host) co_return core::fail("This camera has no audio input to control.");
  auto audio = co_await camera::apply_audio_change(*state.http_client, std::move(*host), std::move(change));
  // The camera's error is passed on and the publish step is skipped.
  if (!audio) co_return std::unexpected(std::move(audio.error()));
  // Publishing is awaited before returning, so the published state already matches the reply.
  co_await app::publish_audio_state(state, index, *audio);
  co_return audio;
}

boost::asio::awaitable<core::Result<camera::CameraLinkReading>> test_camera_link(app::AppState& state,
                                                                                 std::size_t index) {
  auto host = co_await app::obsbot_camera_host(state, index);
  if (!host) co_return core::fail("This camera has no link to measure.");
  auto link = co_await camera::measure_camera_link(*state.http_client, std::move(*host));
  if (!link) co_return std::unexpected(std::move(link.error()));
  // Same order as the audio change: publish first, then reply with the same reading.
  co_await app::publish_link_state(state, index, *link);
  co_return link;
}

void register_audio_link_commands(app::Dispatcher& dispatcher) {
  dispatcher.add_async("audio_set", [](CommandCall call) -> boost::asio::awaitable<Reply> {
    auto index = call.arg<std::uint64_t>("index");
    if (!index) co_return core::fail(index.error());
    auto change = call.arg<camera::AudioChange>("change");
    if (!change) co_return core::fail(change.error());
    auto state = call.state();
    if (!state) co_return core::fail(state.error());
    // The lock is checked after parsing and before any camera lookup.
    if ((*state)->panel_locked.load()) co_return core::fail("The Tavrin panel is locked");
    auto audio = co_await change_camera_audio(**state, *index, std::move(*change));
    if (!audio) co_return core::fail(std::move(audio.error()));
    co_return core::write_json_compact(camera::to_json(*audio));
  });
  dispatcher.add_async("link_test", [](CommandCall call) -> boost::asio::awaitable<Reply> {
    auto index = call.arg<std::uint64_t>("index");
    if (!index) co_return core::fail(index.error());
    auto state = call.state();
    if (!state) co_return core::fail(state.error());
    auto link = co_await test_camera_link(**state, *index);
    if (!link) co_return core::fail(std::move(link.error()));
    co_return core::write_json_compact(camera::to_json(*link));
  });
}

}  // namespace tavrin::commands
