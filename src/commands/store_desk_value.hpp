// Setting one desk-wide value and saving desk.json, for the command bodies.
#pragma once
#include "app/app_state.hpp"
#include "desk/desk_file.hpp"

#include <boost/asio/awaitable.hpp>

namespace tavrin::commands {

// Sets one desk-wide value under the desk lock, then saves desk.json.
template <typename T>
boost::asio::awaitable<void> store_desk_value(app::AppState& state, T desk::Desk::*member, T value) {
  {
    auto desk = co_await state.desk.lock();
    (*desk).*member = std::move(value);
  }
  co_await desk::save_desk(state.desk, state.desk_file);
}

}  // namespace tavrin::commands
