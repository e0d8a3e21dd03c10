/*
 * Decides which NDI source each desk channel follows. resolve_channel_sources takes the channels
 * from the engine's lister and the finder's current list and resolves each by name or by host.
 * prefer_known_address can move a found source onto a remembered address on the camera's host.
 */
#include "ndi/source_resolution.hpp"

#include "core/unicode.hpp"
#include "ndi/ndi_engine.hpp"

#include <algorithm>

namespace tavrin::ndi {

std::string_view url_host(std::string_view url) {
  url = core::trim_white_space(url);
  if (url.starts_with('[')) {
    url.remove_prefix(1);
    // For "[fe80::1]:5961" this gives "fe80::1"; without a closing bracket the rest is kept.
    return url.substr(0, url.find(']'));
  }
  return url.substr(0, url.find(':'));
}

std::optional<NdiSource> resolve_channel_source(const ChannelSourceEntry& channel, const std::vector<NdiSource>& sources) {
  if (!channel.isEnabled) return std::nullopt;
  if (const std::string_view name = core::trim_white_space(channel.ndiSource); !name.empty()) {
    auto found = std::find_if(sources.begin(), sources.end(), [&](const NdiSource& s) { return s.name == name; });
    if (found != sources.end()) return *found;
    return NdiSource{std::string(name), ""};
  }
  const std::string_view host = core::trim_white_space(channel.host);
  if (host.empty()) return std::nullopt;
  auto found = std::find_if(sources.begin(), sources.end(),
                            [&](const NdiSource& s) { return core::equals_ignore_ascii_case(url_host(s.url), host); });
  if (found != sources.end()) return *found;
  return std::nullopt;
}

void prefer_known_address(std::optional<NdiSource>& source, std::string_view host, const AddressHistory& history) {
  host = core::trim_white_space(host);
  if (!source || host.empty() || core::equals_ignore_ascii_case(url_host(source->url), host)) return;
  const std::vector<std::string> addresses = history.addresses(source->name);
  // Walking from the back takes the last matching entry in the history's list.
  for (auto address = addresses.rbegin(); address != addresses.rend(); ++address) {
    if (core::equals_ignore_ascii_case(url_host(*address), host)) {
      source->url = *address;
      return;
    }
  }
}

boost::asio::awaitable<std::array<std::optional<NdiSource>, 8>> resolve_channel_sources(NdiEngine& engine) {
  std::vector<ChannelSourceEntry> channels;
  if (auto lister = engine.channel_source_lister()) channels = co_await lister();
  const std::vector<NdiSource> sources = engine.finder().sources();
  std::array<std::optional<NdiSource>, 8> resolved;
  // Channels past the eighth are ignored, and cameras past the end of the channel list stay none.
  for (std::size_t i = 0; i < resolved.size() && i < channels.size(); ++i)
    resolved[i] = resolve_channel_source(channels[i], sources);
  co_return resolved;
}

}  // namespace tavrin::ndi
