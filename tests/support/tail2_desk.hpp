// A Tail 2 on one channel of a whole application's desk, for the camera
// feature commands, which find the camera through the desk.
#pragma once
#include "support/command_app.hpp"

#include <cstddef>
#include <string>

namespace tavrin::test {

// Makes channel `index` an enabled Tail 2 at `host` (with a leading blank, as
// typed) named `name`, in the desk only: its runtime starts no session.
inline void use_tail2_camera(CommandApp& app, std::size_t index, std::string host, std::string name) {
  app.run([](app::AppState& state, std::size_t i, std::string host, std::string name) -> boost::asio::awaitable<void> {
    auto desk = co_await state.desk.lock();
    auto& channel = desk->channels.at(i);
    channel.isEnabled = true;
    channel.protocolKind = desk::ProtocolKind::ObsbotTail2;
    channel.host = " " + host;
    channel.name = std::move(name);
  }(app.state(), index, std::move(host), std::move(name)));
}

}  // namespace tavrin::test
