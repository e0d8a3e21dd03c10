// The live object of one channel slot, src/channel's own: the rest of the
// application reaches it through channel/channel.hpp. Its fields belong to the
// channel's strand; other threads read only the state it published.
#pragma once
#include "channel/channel.hpp"
#include "channel/runtime/serial_queue.hpp"
#include "core/shared_value.hpp"
#include "core/task_group.hpp"
#include "desk/desk.hpp"
#include "transport/visca/visca_inquiry.hpp"

#include <boost/asio/any_io_executor.hpp>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>

namespace tavrin::transport {
class ViscaLink;
struct OnvifSession;
struct HcropSession;
class AwTarget;
}  // namespace tavrin::transport

namespace tavrin::channel {

// A reading of the camera, named by its VISCA inquiry.
using ReadingKind = transport::ViscaInquiryKind;

// A reading's read-back that has not asked the camera yet: it asks once
// `due` has passed, which a later send of the reading moves on. `id` tells it
// from the read-backs started before and after it.
struct WaitingRequery {
  std::chrono::steady_clock::time_point due;
  std::uint64_t id = 0;
};

// Which readings the poll leaves alone, and why.
struct ReadingControl {
  std::set<ReadingKind> suppressed;                                    // skipped by the poll
  std::map<ReadingKind, std::chrono::steady_clock::time_point> holds;  // poll answers ignored until then
  std::set<ReadingKind> deferred;                                      // read back once a gesture ends
  std::map<ReadingKind, WaitingRequery> waiting_requeries;             // read-backs yet to ask the camera
  std::uint64_t gesture_count = 0;
  // Gestures still in progress then are taken as ended: their end was lost.
  std::chrono::steady_clock::time_point gesture_deadline;
};

// The no-reply failures of the channel's inquiries. A reading takes a strike
// when its inquiry goes unanswered, but a further strike only when the camera
// has answered some other inquiry since its last one: a camera that answers
// nothing is away, not ignoring the reading.
struct ReadingFailures {
  struct Strikes {
    std::uint64_t count = 0;
    std::uint64_t answers_then = 0;  // `answers` at the last strike
  };
  std::uint64_t answers = 0;  // inquiries answered so far
  std::map<ReadingKind, Strikes> strikes;
  // The readings that strikes made unsupported (not a syntax error); a new
  // session takes them off the list.
  std::set<ReadingKind> unsupported;
};

struct ChannelRuntime {
  // A new runtime is stopped, status offline, and has published nothing. Its
  // strand is made over `executor`.
  ChannelRuntime(boost::asio::any_io_executor executor, std::size_t index, desk::ChannelConfig config,
                 ChannelStateEmitter emitter, RecordingStoppedNotifier recording_stopped_notifier,
                 ChannelTiming timing = {});

  const ChannelStateEmitter emitter;
  const RecordingStoppedNotifier recording_stopped_notifier;
  const std::size_t index;  // 0..7
  // The channel's strand: its actions enter it in the order they arrive, and
  // its task groups start their tasks on it.
  const boost::asio::any_io_executor strand;
  // Every task of the channel belongs to `tasks`, which the application's
  // group adopts. The session's own tasks (the session, the record-status
  // task, the delayed re-reads, the OSC follow-up, the gesture time-out) are
  // in its child `session_tasks`, which a disconnect ends; the others (the
  // exposure sequences, the focus stops, the recalls) run to their end.
  const std::shared_ptr<core::TaskGroup> tasks;
  const std::shared_ptr<core::TaskGroup> session_tasks;
  // Everything from here to `published` belongs to the strand: it is read
  // and written only by work running there (`on_strand` takes work there).
  // The channel's own copy of its desk configuration.
  desk::ChannelConfig config;
  // The live links; empty while the channel has none.
  std::shared_ptr<transport::ViscaLink> visca_link;
  std::shared_ptr<transport::OnvifSession> onvif_session;
  std::shared_ptr<transport::HcropSession> hcrop_session;
  std::shared_ptr<transport::AwTarget> aw_target;
  // The ISO last asked for, divided by 100 (1..64).
  std::optional<std::uint32_t> iso_target;
  ChannelState state;
  ReadingControl reading_control;
  // VISCA inquiries in a row without a reply.
  std::uint64_t unanswered_inquiries = 0;
  // No-reply strikes per reading.
  ReadingFailures reading_failures;
  // Command sends per reading so far.
  std::map<ReadingKind, std::uint64_t> send_counts;
  // Read-backs started so far: the last one's id. Kept apart from
  // `reading_control`, which a disconnect resets, so that no id comes twice.
  std::uint64_t requeries_started = 0;
  // Runs the command sends one at a time, each with its exchange, on the strand.
  SerialQueue sends;
  // Runs a Tail 2's recording requests one at a time, in the order the
  // switches came, each to its answer or time-out, beside the command sends.
  SerialQueue record_requests;
  // The cameras (trimmed hosts) of the recording switches whose request has
  // not started yet: the recording reading of each stays held meanwhile.
  // Kept apart from `reading_control`, which a disconnect resets.
  std::multiset<std::string, std::less<>> waiting_record_switches;
  // The poll skips its passes until then.
  std::chrono::steady_clock::time_point poll_hold_until;
  std::uint32_t aw_shutter_step = 0;
  std::uint32_t aw_shutter_mode = 0;
  std::uint32_t aw_gain_code = 8;
  std::uint32_t requested_iso = 800;
  std::uint32_t shutter_target = 30;
  bool aw_legacy = false;
  bool iso_stepping = false;
  bool wb_manual = false;
  bool converging_shutter = false;
  // Runs the connects and disconnects one after another, each from start to
  // end and on the strand, so that they leave at most one session task.
  SerialQueue lifecycle;
  // The state as last published: what other threads read of the channel,
  // at once from any thread.
  core::SharedValue<ChannelState> published;
  const ChannelTiming timing;
};

// Checks, in debug builds, that the caller runs on the channel's strand.
void expect_on_strand(const ChannelRuntime& runtime);

}  // namespace tavrin::channel
