// Keeping a Tail 2 channel's isRecording, recordSeconds and card current from
// the camera's status socket and card question.
#pragma once
#include "channel/channel_runtime.hpp"

#include <boost/asio/awaitable.hpp>

#include <chrono>
#include <memory>
#include <string>

namespace tavrin::camera {

struct RecordStatusTiming {
  // The card question may take this long, answer included.
  std::chrono::steady_clock::duration card_query = std::chrono::seconds(4);
  // Opening the status socket, handshake included, may take this long.
  std::chrono::steady_clock::duration connect = std::chrono::seconds(6);
  // While messages come, the card is asked again once this much has passed
  // since it was last asked.
  std::chrono::steady_clock::duration card_reread = std::chrono::seconds(30);
  // After a failed or ended connection, the wait before the next round.
  std::chrono::steady_clock::duration retry = std::chrono::seconds(5);
};

// Runs until aborted, round after round: asks the card (a failure leaves the
// stored card), opens ws://<host>/ws/ and reads its messages until it ends,
// then waits. Every message that is a JSON object with a bool "rec" sets
// isRecording and recordSeconds ("rec_time" when a non-negative integer, else
// 0; only recordSeconds while the recording reading is held), tells the
// channel's recording-stopped notifier when a recording ended on its own, and
// publishes the channel state. Status and lastError are never touched.
boost::asio::awaitable<void> run_record_status_task(std::string host, std::shared_ptr<channel::ChannelRuntime> channel,
                                                    RecordStatusTiming timing = {});

}  // namespace tavrin::camera
