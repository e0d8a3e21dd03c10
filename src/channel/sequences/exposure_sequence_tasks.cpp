#include "channel/sequences/exposure_sequence_tasks.hpp"

#include "channel/sequences/iso_stepping.hpp"
#include "channel/sequences/osc_iso.hpp"
#include "channel/sequences/shutter_convergence.hpp"
#include "channel/visca/visca_link_slot.hpp"

#include <string>
#include <string_view>
#include <utility>

namespace tavrin::channel {
namespace {

using transport::ViscaInquiryKind;

// Their names in the channel's groups.
constexpr std::string_view kIsoStepping = "iso stepping";
constexpr std::string_view kShutterConvergence = "shutter convergence";
constexpr std::string_view kOscFollowUp = "osc follow-up";

boost::asio::awaitable<void> release_suppression(ChannelRuntime& runtime, ReadingKind reading) {
  runtime.reading_control.suppressed.erase(reading);
  co_return;
}

// Starts `task`, made for `link`, as the member `name` of `group`. A
// disconnect drops the link before it stops the tasks; when it has dropped
// `link` meanwhile, the new task is stopped here, as the disconnect may have
// looked for it before it was there. False when it was.
boost::asio::awaitable<bool> start_on_link(std::shared_ptr<ChannelRuntime> runtime, core::TaskGroup& group,
                                           std::string_view name, std::shared_ptr<transport::ViscaLink> link,
                                           boost::asio::awaitable<void> task) {
  group.spawn(runtime->strand, std::string(name), std::move(task));
  const auto current = co_await take_visca_link(runtime);
  if (current == link) co_return true;
  group.abort(name);
  co_return false;
}

// Aborts the member `name` of `group` and waits for its end; true when it was
// running.
boost::asio::awaitable<bool> stop_member(core::TaskGroup& group, std::string_view name) {
  const core::TaskHandle task = group.abort(name);
  const bool running = !task.finished();
  co_await task.ended();
  co_return running;
}

}  // namespace

boost::asio::awaitable<void> start_iso_stepping(std::shared_ptr<ChannelRuntime> runtime) {
  auto link = co_await take_visca_link(runtime);
  if (link) {
    runtime->reading_control.suppressed.insert(ViscaInquiryKind::Gain);
    // A member still there is a stepping that has ended, or is only
    // publishing its end.
    auto starting = start_on_link(runtime, *runtime->tasks, kIsoStepping, link, iso_stepping_task(runtime, link));
    if (co_await std::move(starting)) co_return;
    co_await release_suppression(*runtime, ViscaInquiryKind::Gain);
  }
  runtime->iso_stepping = false;
}

boost::asio::awaitable<void> start_shutter_convergence(std::shared_ptr<ChannelRuntime> runtime) {
  auto link = co_await take_visca_link(runtime);
  if (link) {
    auto starting =
        start_on_link(runtime, *runtime->tasks, kShutterConvergence, link, shutter_convergence_task(runtime, link));
    if (co_await std::move(starting)) co_return;
  }
  co_await release_suppression(*runtime, ViscaInquiryKind::Shutter);
  runtime->converging_shutter = false;
}

boost::asio::awaitable<void> start_osc_follow_up(std::shared_ptr<ChannelRuntime> runtime) {
  auto link = co_await take_visca_link(runtime);
  if (!link) co_return;
  auto starting =
      start_on_link(runtime, *runtime->session_tasks, kOscFollowUp, link, osc_follow_up_task(runtime, link));
  co_await std::move(starting);
}

boost::asio::awaitable<void> stop_exposure_sequences(std::shared_ptr<ChannelRuntime> runtime) {
  auto stopping = stop_member(*runtime->tasks, kIsoStepping);
  if (co_await std::move(stopping)) co_await release_suppression(*runtime, ViscaInquiryKind::Gain);
  stopping = stop_member(*runtime->tasks, kShutterConvergence);
  if (co_await std::move(stopping)) co_await release_suppression(*runtime, ViscaInquiryKind::Shutter);
}

}  // namespace tavrin::channel
