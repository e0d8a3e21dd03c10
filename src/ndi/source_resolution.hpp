// Which NDI source each desk channel has: the configured source name, or else
// the first source the finder sees on the camera's host.
#pragma once
#include "ndi/address_history.hpp"
#include "ndi/channel_source.hpp"
#include "ndi/ndi_source.hpp"

#include <array>
#include <boost/asio/awaitable.hpp>
#include <optional>
#include <string_view>
#include <vector>

namespace tavrin::ndi {

class NdiEngine;

// The host part of an address text: inside the brackets of "[v6]:port",
// before the first ":" otherwise; surrounding white space removed.
std::string_view url_host(std::string_view url);

// A disabled channel has none. A configured name (trimmed) is looked up
// exactly in `sources`, and kept with an empty url when not seen; without a
// name, the first source whose host equals the channel's trimmed host (ASCII
// letter case ignored).
std::optional<NdiSource> resolve_channel_source(const ChannelSourceEntry& channel, const std::vector<NdiSource>& sources);

// A found source whose address is not on the channel's trimmed `host` takes
// the newest address of its name in `history` that is (ASCII letter case
// ignored); otherwise it stays as found.
void prefer_known_address(std::optional<NdiSource>& source, std::string_view host, const AddressHistory& history);

// One source per camera, camera 1 first, from the desk's channels (through
// the engine's lister; none set: no channels) and the finder's list.
boost::asio::awaitable<std::array<std::optional<NdiSource>, 8>> resolve_channel_sources(NdiEngine& engine);

}  // namespace tavrin::ndi
