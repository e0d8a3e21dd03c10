/*
 * Builds the control port's shared state and turns its stored status plus the live client count
 * into the published status and its JSON fields.
 */
#include "control/control_server_state.hpp"

#include "core/json_writer.hpp"

#include <nlohmann/json.hpp>

namespace tavrin::control {

// Both notice sides share one queue, so notices pushed before the update pusher takes the receiver
// wait in it.
ControlServerState::ControlServerState()
    : notices(std::make_shared<NoticeQueue>()), notice_receiver(notices), listener(), last_channel_texts(),
      last_desk_text() {}

void push_update_notice(ControlServerState& server, UpdateNotice notice) { server.notices->push(notice); }

ControlStatus control_status_snapshot(ControlServerState& server) {
  auto stored = server.status.get();
  ControlStatus out{.listening = stored.listening,
                    .port = stored.port,
                    .error = std::move(stored.error),
                    .addresses = std::move(stored.addresses)};
  out.clients = server.client_count.load();
  return out;
}

std::string control_status_fields_json(const ControlStatus& status) {
  // ordered_json keeps the fields in the order they are set.
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  out["listening"] = status.listening;
  out["port"] = status.port;
  out["clients"] = status.clients;
  out["error"] = core::json_or_null(status.error);
  out["addresses"] = status.addresses;
  return core::write_json_compact(out);
}

}  // namespace tavrin::control
