// What one action does to a channel, as its protocol's planner works it out
// from the action and the channel's current values: what to store, what to
// send, what to hold and what follows. `apply_step` carries it out.
#pragma once
#include "channel/runtime/channel_runtime.hpp"
#include "core/result.hpp"
#include "transport/visca/visca_packet.hpp"

#include <boost/asio/awaitable.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

namespace tavrin::transport {
struct OnvifSession;
}  // namespace tavrin::transport

namespace tavrin::channel {

// VISCA packets sent as one command through the send path, which drops them
// without a link.
struct ViscaCommand {
  enum class Way {
    Command,  // the newest send of its reading only, the reading read back
    Drive,    // sent once as it comes, never dropped
    Stop,     // the operator's own stop: sent again until the camera answers
  };
  std::vector<transport::ViscaPacket> packets;
  std::optional<ReadingKind> reading;
  Way way = Way::Command;
};

// AW commands in order, each through the CGI program its first letter picks.
// With a reading: one command through the channel's send queue, the reading
// held against poll answers; without: straight to the camera.
struct AwCommands {
  std::vector<std::string> commands;
  std::optional<ReadingKind> reading;
};

// ONVIF requests in order, each outcome recorded, as one job of the channel's
// send queue.
using OnvifRequest = std::function<boost::asio::awaitable<core::Result<void>>(const transport::OnvifSession&)>;
struct OnvifRequests {
  std::vector<OnvifRequest> requests;
};

// A request of the session with the values it takes after the session.
template <typename... Params, typename... Values>
OnvifRequest onvif_request(boost::asio::awaitable<core::Result<void>> (*call)(const transport::OnvifSession&, Params...),
                           Values... values) {
  return [call, values...](const transport::OnvifSession& session) { return call(session, values...); };
}

// One camcorder control; its outcome is not looked at.
struct HcropControl {
  std::string command;
};

using StepSend = std::variant<std::monostate, ViscaCommand, AwCommands, OnvifRequests, HcropControl>;

// A send after a delay that runs to its end on its own (a focus motor's
// stop); its outcome is not looked at. AW commands and camcorder controls.
struct FollowUp {
  std::chrono::steady_clock::duration delay{};
  StepSend send;
};

// The live links of the channel when the action came: the planner's step
// goes out on these.
struct StepLinks {
  std::shared_ptr<transport::AwTarget> aw;
  std::shared_ptr<transport::OnvifSession> onvif;
  std::shared_ptr<transport::HcropSession> hcrop;
};

// Exchanges that take more than one send (a shutter convergence, gain
// stepping, a read-back), run by the engine after the step's own send.
using StepSequence =
    std::function<boost::asio::awaitable<void>(std::shared_ptr<ChannelRuntime>, const StepLinks&)>;

struct ChannelStep {
  std::function<void(ChannelState&)> store;       // written before anything is sent
  std::function<void(ChannelRuntime&)> remember;  // the engine's own values: targets, modes
  std::optional<ReadingKind> hold;                // poll answers of it ignored for hold_for
  std::chrono::steady_clock::duration hold_for{};
  std::optional<bool> interacting;      // a drag starts or ends
  std::optional<std::string> refusal;   // recorded as the command's failure; nothing is sent
  StepSend send;
  std::optional<FollowUp> follow_up;
  StepSequence sequence;                // talks to the camera itself
  bool publish = true;                  // the state published once at the end

  // Whether carrying the step out talks to the camera.
  bool reaches_camera() const { return !std::holds_alternative<std::monostate>(send) || sequence != nullptr; }
};

// A step that does nothing at all, not even publish.
ChannelStep nothing_step();
// A step that only publishes the state.
ChannelStep publish_step();
// A step that stores, then publishes: the camera is not told.
ChannelStep stored_step(std::function<void(ChannelState&)> store);
// Writes `value` into one field of the state (or of a record it shares).
template <typename Owner, typename Field, typename Value>
  requires std::is_base_of_v<Owner, ChannelState>
std::function<void(ChannelState&)> store_field(Field Owner::*field, Value value) {
  return [field, value](ChannelState& state) { state.*field = value; };
}
// A step whose work is the sequence `run(runtime, args...)`.
template <typename Run, typename... Args>
ChannelStep sequence_step(Run run, Args... args) {
  ChannelStep step;
  step.sequence = [run, args...](std::shared_ptr<ChannelRuntime> runtime, const StepLinks&) {
    return run(std::move(runtime), args...);
  };
  return step;
}
// A drag starts or ends, then the state is published.
ChannelStep interaction_step(bool active);
// One VISCA packet as a command that changes `reading`; a packet its builder
// refused becomes the step's refusal.
StepSend visca_send(transport::ViscaPacket packet, std::optional<ReadingKind> reading = std::nullopt);
void set_visca_send(ChannelStep& step, core::Result<transport::ViscaPacket> packet,
                    std::optional<ReadingKind> reading = std::nullopt);
// One AW command, straight to the camera or (with a reading) through the send queue.
StepSend aw_send(std::string command, std::optional<ReadingKind> reading = std::nullopt);

}  // namespace tavrin::channel
