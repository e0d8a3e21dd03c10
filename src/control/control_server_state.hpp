// The control port's shared state. It exists from set-up until the process
// ends, whether the port is enabled or not, and takes update notices from the
// moment it exists.
#pragma once
#include "control/update_notice.hpp"
#include "core/async_mutex.hpp"
#include "core/broadcast_channel.hpp"
#include "core/shared_value.hpp"
#include "core/task_handle.hpp"
#include "core/unbounded_queue.hpp"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tavrin::control {

using NoticeQueue = core::UnboundedQueue<UpdateNotice>;

// The published state of the control port.
struct ControlStatus {
  bool listening = false;
  std::uint16_t port = 0;  // of the last start; 0 before the first
  std::uint64_t clients = 0;
  std::optional<std::string> error;
  std::vector<std::string> addresses;  // IPv4, sorted as texts
  bool operator==(const ControlStatus&) const = default;
};

struct ControlServerState {
  // The status as the listener stores it; `clients` comes from client_count.
  struct StoredStatus {
    bool listening = false;
    std::uint16_t port = 0;
    std::optional<std::string> error;
    std::vector<std::string> addresses;
  };

  ControlServerState();

  // The sending side of the update-notice queue.
  const std::shared_ptr<NoticeQueue> notices;
  // Messages to connected clients, one JSON object each, without line end.
  core::BroadcastChannel<std::string> broadcast{512};
  std::atomic<std::uint64_t> client_count{0};
  // The receiving side, taken out once by the update pusher.
  core::Locked<std::shared_ptr<NoticeQueue>> notice_receiver;
  // The running accept loop, replaced by every listener start.
  core::Locked<core::TaskHandle> listener;
  core::SharedValue<StoredStatus> status;
  core::Locked<std::array<std::string, 8>> last_channel_texts;
  core::Locked<std::string> last_desk_text;
};

// Appends a notice and wakes the update pusher; never waits. Dropped when the
// queue is closed.
void push_update_notice(ControlServerState& server, UpdateNotice notice);

// The stored status with the number of connected clients read afterwards.
ControlStatus control_status_snapshot(ControlServerState& server);

// {"listening":…,"port":…,"clients":…,"error":…,"addresses":[…]}, compact.
std::string control_status_fields_json(const ControlStatus& status);

}  // namespace tavrin::control
