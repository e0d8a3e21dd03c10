#include "channel/readings/record_status_task.hpp"

#include "camera/camera_request.hpp"
#include "camera/card_status.hpp"
#include "camera/json_count.hpp"
#include "channel/runtime/state_publication.hpp"
#include "core/json_reader.hpp"
#include "core/timeout.hpp"
#include "core/unicode.hpp"
#include "net/websocket_client.hpp"

#include <nlohmann/json.hpp>

#include <optional>

namespace tavrin::channel {
namespace {

using Clock = std::chrono::steady_clock;
using camera::camera_http_client;
using camera::camera_url;
using camera::json_count;
using camera::query_card_status;
using Channel = std::weak_ptr<ChannelRuntime>;

// One parsed status message: the recording flag and its seconds.
struct RecordStatus {
  bool recording = false;
  std::uint32_t seconds = 0;
};

// A message that is a JSON object with a bool "rec"; none for anything else.
std::optional<RecordStatus> read_record_status(std::string_view text) {
  const auto message = core::parse_json(text);
  if (!message || !message->is_object()) return std::nullopt;
  const auto rec = message->find("rec");
  if (rec == message->end() || !rec->is_boolean()) return std::nullopt;
  // rec_time is read through json_count and narrowed to 32 bits.
  return RecordStatus{rec->get<bool>(), static_cast<std::uint32_t>(json_count(*message, "rec_time"))};
}

// Asks the card and, on an answer, stores and publishes it.
boost::asio::awaitable<void> refresh_card(const net::HttpClient& client, const std::string& host,
                                          const Channel& channel, const RecordStatusTiming& timing) {
  auto card = co_await query_card_status(client, host, timing.card_query);
  auto runtime = channel.lock();
  // A failed query or a vanished channel leaves the stored card unchanged.
  if (!card || !runtime) co_return;
  runtime->state.card = *card;
  publish_channel_state(*runtime);
}

// Stores one status message and publishes the state: only the seconds while
// the recording reading is held, else both; the notifier hears of a
// recording that stopped.
void store_record_status(ChannelRuntime& runtime, RecordStatus status) {
  // While Record is held, isRecording keeps its value and only the seconds follow the feed.
  const bool held = is_reading_held(runtime, ReadingKind::Record);
  bool stopped = false;
  runtime.state.recordSeconds = status.seconds;
  if (!held) {
    // Only a true-to-false change seen outside a hold counts as stopped, so a repeated false
    // message does not notify again.
    stopped = runtime.state.isRecording && !status.recording;
    runtime.state.isRecording = status.recording;
  }
  if (stopped && runtime.recording_stopped_notifier) runtime.recording_stopped_notifier(runtime.index);
  publish_channel_state(runtime);
}

// Reads the status socket until it closes or fails, or the channel is gone.
boost::asio::awaitable<void> follow_status_socket(net::WebSocketConnection& socket, const net::HttpClient& client,
                                                  const std::string& host, const Channel& channel,
                                                  const RecordStatusTiming& timing) {
  // The card timer starts when the socket is followed, right after the round's refresh, so the
  // first reask comes card_reread later.
  auto card_asked = Clock::now();
  for (;;) {
    auto message = co_await socket.read();
    if (!message) co_return;
    // Binary frames are decoded as UTF-8 with losses allowed, so they parse like text frames.
    const std::string text = message->binary ? core::decode_utf8_lossy(message->payload) : std::move(message->payload);
    const auto status = read_record_status(text);
    // Messages without a bool "rec" are skipped and also skip the card-reread check.
    if (!status) continue;
    // The channel is locked only for the store; the lock is released before the card query below.
    if (auto runtime = channel.lock())
      store_record_status(*runtime, *status);
    else
      co_return;
    if (Clock::now() - card_asked >= timing.card_reread) {
      card_asked = Clock::now();
      co_await refresh_card(client, host, channel, timing);
    }
  }
}

}  // namespace

boost::asio::awaitable<void> run_record_status_task(std::string host, Channel channel) {
  RecordStatusTiming timing;
  // Timing is copied once, so later changes to the channel's timing do not reach this run.
  if (auto runtime = channel.lock())
    timing = runtime->timing.record_status;
  else
    co_return;
  const net::HttpClient& client = camera_http_client();
  const auto url = camera_url("ws://", host, "/ws/");
  // Expiry is checked only between rounds; within a round the lock at each store ends the task.
  while (!channel.expired()) {
    co_await refresh_card(client, host, channel, timing);
    // Without a URL, each round still refreshes the card and waits.
    if (url) {
      auto opened = co_await net::open_websocket(*url, timing.connect);
      if (opened && *opened) co_await follow_status_socket(**opened, client, host, channel, timing);
    }
    // Every round ends with this wait, whether the socket failed to open or closed.
    co_await core::sleep_for(timing.retry);
  }
}

boost::asio::awaitable<void> start_record_status_task(std::shared_ptr<ChannelRuntime> runtime, std::string host) {
  auto& group = *runtime->session_tasks;
  auto strand = runtime->strand;
  const core::TaskHandle replaced = group.spawn(std::move(strand), std::string(kRecordStatusTaskName),
                                                run_record_status_task(std::move(host), runtime));
  co_await replaced.ended();
}

}  // namespace tavrin::channel
