// The time figures of a Tail 2's record-status task.
#pragma once
#include <chrono>

namespace tavrin::channel {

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

}  // namespace tavrin::channel
