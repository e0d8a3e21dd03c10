/*
 * Runs the OBS tally source: a loop that opens one WebSocket connection at a time, passes the text
 * of every message to handle_obs_message and carries out the returned actions in order. Those
 * actions send texts to OBS, or pass status and tally changes to the hub under the source's
 * generation. Each connection gets a fresh ObsSession, so nothing learnt survives a reconnect. A
 * connection ends on a timeout, an open, read or send error, or an ObsEndConnection action; its
 * text becomes an "OBS: " status, and the loop pauses retry_pause before the next attempt.
 */
#include "tally/obs_tally.hpp"

#include "core/timeout.hpp"
#include "core/unicode.hpp"
#include "net/websocket_client.hpp"
#include "tally/obs_session.hpp"
#include "tally/tally_hub.hpp"

#include <variant>

namespace tavrin::tally {
namespace asio = boost::asio;

namespace {

// The text a connection's end is reported with.
std::string end_text(net::WebSocketEnd end) {
  // A clean close that gives no reason gets a fixed text, so the status never reads "OBS: " with
  // nothing after it.
  if (end.closed && end.text.empty()) return "connection closed";
  return std::move(end.text);
}

// One connection, run until it ends: the text of its end.
asio::awaitable<std::string> run_obs_session(const std::string& url, ObsSession& session,
                                             const std::weak_ptr<TallyHub>& hub, std::uint64_t generation,
                                             const ObsTimings& timings) {
  const net::WebSocketOptions options{.message_limit = kObsMessageLimit};
  auto opened = co_await net::open_websocket(url, timings.open_limit, options);
  // A failed outer result is reported as a timeout; a failed inner one carries the opening's own
  // error text.
  if (!opened) co_return "connection timed out";
  if (!*opened) co_return std::move(opened->error());
  net::WebSocketConnection& connection = **opened;
  for (;;) {
    auto message = co_await connection.read();
    if (!message) co_return end_text(std::move(message.error()));
    // Binary frames are decoded to text so the session always gets a string; text frames are moved
    // in as they are.
    const std::string text =
        message->binary ? core::decode_utf8_lossy(message->payload) : std::move(message->payload);
    // A failed send or an ObsEndConnection returns at once, and the actions after it are dropped.
    for (auto& action : handle_obs_message(session, text)) {
      if (auto* send = std::get_if<ObsSendText>(&action)) {
        auto sent = co_await connection.send_text(std::move(send->text));
        if (!sent) co_return std::move(sent.error());
      } else if (auto* status = std::get_if<ObsSetStatus>(&action)) {
        set_tally_status(hub, generation, std::move(status->text));
      } else if (auto* states = std::get_if<ObsSetStates>(&action)) {
        set_tally_states(hub, generation, std::move(states->states));
      } else {
        co_return std::move(std::get<ObsEndConnection>(action).reason);
      }
    }
  }
}

}  // namespace

asio::awaitable<void> run_obs_tally(std::string host, std::uint16_t port, std::string password,
                                    std::weak_ptr<TallyHub> hub, std::uint64_t generation, ObsTimings timings) {
  const std::string url = "ws://" + host + ":" + std::to_string(port);
  // The URL is built first but used only after this check; a bad host or port 0 gives one status
  // and ends the source without retrying.
  if (host.find_first_of(" /") != std::string::npos || port == 0) {
    set_tally_status(hub, generation, "Bad OBS address");
    co_return;
  }
  for (;;) {
    set_tally_status(hub, generation, "OBS connecting…");
    ObsSession session(password);
    const std::string failure = co_await run_obs_session(url, session, hub, generation, timings);
    // When OBS asked for a password that is not set, the failure text is held back, so the
    // password status set during the session stays.
    if (!session.needs_password) set_tally_status(hub, generation, "OBS: " + failure);
    co_await core::sleep_for(timings.retry_pause);
    set_tally_status(hub, generation, "OBS reconnecting…");
  }
}

}  // namespace tavrin::tally
