/*
 * Drains update notices in batches and republishes only what changed. Each batch marks channels
 * and the desk, rebuilds those messages from live state, and broadcasts each one whose text
 * differs from the last text stored for it.
 */
#include "commands/control_pusher.hpp"

#include "app/app_state.hpp"
#include "commands/control_messages.hpp"
#include "core/json_writer.hpp"

#include <bitset>
#include <type_traits>
#include <variant>

namespace tavrin::commands {

namespace {

// What one pass of the pusher builds.
struct Marked {
  std::bitset<app::kChannelCount> channels;
  bool desk = false;

  // A channel notice sets its bit, and an index past the set is ignored. An all-channels notice
  // sets every bit, and any other notice marks the desk. Repeats coalesce: two notices for channel
  // 2 plus a desk notice yield one channel-2 message and one desk message.
  void add(const control::UpdateNotice& notice) {
    std::visit(
        [this](const auto& entry) {
          using Entry = std::decay_t<decltype(entry)>;
          if constexpr (std::is_same_v<Entry, control::ChannelChanged>) {
            if (entry.index < channels.size()) channels.set(entry.index);
          } else if constexpr (std::is_same_v<Entry, control::AllChannelsChanged>) {
            channels.set();
          } else {
            desk = true;
          }
        },
        notice);
  }
};

// Publishes `text` unless it equals `last`, which then holds it.
void publish_if_changed(control::ControlServerState& server, std::string& last, std::string text) {
  if (text == last) return;
  // The stored text is updated before sending, so the same text is suppressed next time.
  last = text;
  server.broadcast.send(std::move(text));
}

}  // namespace

boost::asio::awaitable<void> run_control_update_pusher(std::shared_ptr<control::NoticeQueue> notices,
                                                       std::shared_ptr<app::AppState> state) {
  auto& server = *state->control_server;
  for (;;) {
    auto first = co_await notices->pop();
    // An empty pop means the queue is closed.
    if (!first) co_return;
    Marked marked;
    marked.add(*first);
    while (auto more = notices->try_pop()) marked.add(*more);

    for (std::size_t index = 0; index < marked.channels.size(); ++index) {
      if (!marked.channels.test(index) || index >= state->channels.size()) continue;
      auto text = control::channel_message_json(co_await channel_message(*state, index));
      // The message is built before this lock is taken. The guard then stays held through the
      // comparison and the send.
      auto last = co_await server.last_channel_texts.lock();
      publish_if_changed(server, (*last)[index], std::move(text));
    }
    if (marked.desk) {
      auto text = core::write_json_compact(co_await desk_message_json(*state));
      auto last = co_await server.last_desk_text.lock();
      publish_if_changed(server, *last, std::move(text));
    }
  }
}

}  // namespace tavrin::commands
