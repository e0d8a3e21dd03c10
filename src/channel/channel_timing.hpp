// The time figures a channel is built with: its reconnect back-off and the
// limits of its sessions, polls, sends, sequences, recalls and recording.
// Each figure's default is the one the channel runs with; tests pass shorter
// ones.
#pragma once
#include "transport/aw/aw_timing.hpp"
#include "transport/hcrop/hcrop_timing.hpp"
#include "transport/onvif/onvif_timing.hpp"
#include "transport/visca/visca_timing.hpp"

#include <chrono>

namespace tavrin::channel {

// The time figures of the ONVIF and camcorder sessions of a channel.
struct OnvifSessionTiming {
  // From the end of one poll cycle to the start of the next.
  std::chrono::steady_clock::duration poll = std::chrono::seconds(2);
  // The limits of each SOAP call.
  transport::OnvifRequestTiming request;
};

struct HcropSessionTiming {
  // From the end of one poll round to the start of the next.
  std::chrono::steady_clock::duration poll = std::chrono::milliseconds(1800);
  // The longest wait for the log-out; after it the connection is dropped.
  std::chrono::steady_clock::duration logout = std::chrono::seconds(1);
  // How long a changed setting keeps the poll's answers off the state.
  std::chrono::steady_clock::duration hold = std::chrono::milliseconds(2200);
  // How long a focus step runs the focus motor.
  std::chrono::steady_clock::duration focus_step = std::chrono::milliseconds(250);
  // The limits of the camcorder session the channel opens.
  transport::HcropTiming link;
};

// The time figures of a VISCA camera's session and poll schedule.
struct ViscaSessionTiming {
  // From the end of one poll pass to the start of the next.
  std::chrono::steady_clock::duration poll = std::chrono::milliseconds(1800);
  // The regular polling of slot n starts n times this after slot 0's, so that
  // the eight channels spread over one poll period.
  std::chrono::steady_clock::duration slot_stagger = std::chrono::milliseconds(225);
  // The link's own limits: connect, reset answer, exchange.
  transport::ViscaTiming link;
};

// The time figures of an AW channel's poll and command sends.
struct AwTiming {
  // The rest between two poll passes.
  std::chrono::steady_clock::duration poll_interval = std::chrono::milliseconds(1800);
  // How long poll answers leave a reading alone after a command changed it.
  std::chrono::steady_clock::duration send_hold = std::chrono::seconds(3);
  // The least gap after each command send before the next may start.
  std::chrono::steady_clock::duration send_spacing = std::chrono::milliseconds(50);
  // The limit of each command the channel sends.
  transport::AwRequestTiming request;
};

// The time limits, delays and retries of a channel's command sends, read-backs
// and operator gestures; tests pass shorter ones.
struct SendTiming {
  // The poll is held this long after a command send ...
  std::chrono::steady_clock::duration poll_hold_after_send = std::chrono::milliseconds(500);
  // ... and this long after a send that must get through (a stop).
  std::chrono::steady_clock::duration poll_hold_after_stop = std::chrono::seconds(2);
  // A changed reading is read back from the camera this long after its last send ...
  std::chrono::steady_clock::duration requery_after_send = std::chrono::seconds(4);
  // ... or this long after the last gesture on the channel ended.
  std::chrono::steady_clock::duration requery_after_gesture = std::chrono::milliseconds(1200);
  // Poll answers leave a reading alone for this long after its read-back.
  std::chrono::steady_clock::duration hold_after_requery = std::chrono::milliseconds(500);
  // A gesture without further interaction for this long is over: its end was lost.
  std::chrono::steady_clock::duration gesture_timeout = std::chrono::seconds(10);
  // Attempts at a send that must get through, while the camera does not answer.
  int stop_attempts = 4;
  // Switching focus to manual reads the lens position back after this long.
  std::chrono::steady_clock::duration focus_position_readback = std::chrono::milliseconds(150);
  // How long an AW focus step drives the motor before it is stopped.
  std::chrono::steady_clock::duration aw_focus_stop = std::chrono::milliseconds(250);
};

// The waits of the exposure and colour sequences: the ISO stepping, the
// shutter convergence and the OSC ISO message; tests pass shorter ones.
struct SequenceTiming {
  // An OSC ISO message goes out this long after the last request of a run.
  std::chrono::steady_clock::duration osc_iso_delay = std::chrono::milliseconds(120);
  // The poll is held this long after an ISO request ...
  std::chrono::steady_clock::duration poll_hold_after_iso = std::chrono::seconds(2);
  // ... and this long when the camera's gain is stepped towards it.
  std::chrono::steady_clock::duration poll_hold_for_gain_steps = std::chrono::seconds(3);
  // ... and this long after a shutter request.
  std::chrono::steady_clock::duration poll_hold_after_shutter = std::chrono::milliseconds(1500);
  // After a gain step the camera is asked for its gain this often ...
  std::chrono::steady_clock::duration gain_step_check = std::chrono::milliseconds(250);
  // ... at most this many times before it is taken not to move.
  int gain_step_checks = 12;
  // Gain steps of one stepping at most.
  int gain_steps = 40;
  // Poll answers leave the gain or the shutter alone this long after a
  // stepping or convergence ended.
  std::chrono::steady_clock::duration hold_after_sequence = std::chrono::milliseconds(300);
};

// The pauses and waits of the sequences that put stored settings back on a
// camera (a preset's records, a stored camera state); tests pass shorter ones.
struct RecallTiming {
  // Between switching focus to manual and sending the position.
  std::chrono::steady_clock::duration focus_settle = std::chrono::milliseconds(1200);
  // After the exposure mode, the white-balance mode and the image style.
  std::chrono::steady_clock::duration mode_settle = std::chrono::milliseconds(300);
  // Between two plain steps.
  std::chrono::steady_clock::duration step_gap = std::chrono::milliseconds(80);
  // The longest waits for the shutter to converge and the ISO to be stepped.
  std::chrono::steady_clock::duration shutter_busy_limit = std::chrono::seconds(8);
  std::chrono::steady_clock::duration iso_busy_limit = std::chrono::seconds(15);
  // How often a busy flag is looked at.
  std::chrono::steady_clock::duration busy_check = std::chrono::milliseconds(100);
  // A stored camera state waits for its channel to come online: this many
  // looks at the status, this far apart.
  int online_checks = 40;
  std::chrono::steady_clock::duration online_check = std::chrono::milliseconds(250);
};

// The time figures of a camera recording switch.
struct RecordingTiming {
  // A Tail 2's recording request may take this long, answer included ...
  std::chrono::steady_clock::duration request = std::chrono::seconds(4);
  // ... and the camera's own recording reports leave isRecording alone for
  // this long after the request starts.
  std::chrono::steady_clock::duration hold = std::chrono::seconds(3);
};

// The time figures of a Tail 2's record-status task.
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

// The channel session's reconnect back-off: the first wait after a failed
// attempt, doubled after each further one up to the longest.
struct ChannelTiming {
  std::chrono::steady_clock::duration first_reconnect_delay = std::chrono::seconds(5);
  std::chrono::steady_clock::duration longest_reconnect_delay = std::chrono::seconds(60);
  OnvifSessionTiming onvif;
  HcropSessionTiming hcrop;
  SendTiming send;
  AwTiming aw;
  SequenceTiming sequences;
  RecallTiming recall;
  RecordingTiming recording;
  RecordStatusTiming record_status;
  ViscaSessionTiming visca;
};

// The wait after `delay`: doubled, at most the longest.
std::chrono::steady_clock::duration next_reconnect_delay(std::chrono::steady_clock::duration delay,
                                                         const ChannelTiming& timing);

}  // namespace tavrin::channel
