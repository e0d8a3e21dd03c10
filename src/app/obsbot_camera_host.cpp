/*
 * Checks one desk channel and yields its trimmed host only for an enabled OBSBOT Tail 2 channel,
 * returning none for anything else.
 */
#include "app/obsbot_camera_host.hpp"

#include "app/app_state.hpp"
#include "core/unicode.hpp"

namespace tavrin::app {

boost::asio::awaitable<std::optional<std::string>> obsbot_camera_host(AppState& state, std::size_t index) {
  auto desk = co_await state.desk.lock();
  // An index past the desk's channels gives none instead of throwing.
  if (index >= desk->channels.size()) co_return std::nullopt;
  const desk::ChannelConfig& channel = desk->channels[index];
  if (channel.protocolKind != desk::ProtocolKind::ObsbotTail2 || !channel.isEnabled) co_return std::nullopt;
  // The trimmed view points into the locked channel, so it is copied into a string before
  // returning.
  const std::string_view host = core::trim_white_space(channel.host);
  if (host.empty()) co_return std::nullopt;
  co_return std::string(host);
}

}  // namespace tavrin::app
