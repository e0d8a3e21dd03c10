/*
 * Chooses the readings of a VISCA poll pass and runs a pass. visca_poll_readings walks ReadingKind
 * values from 0 up to a per-kind last value and drops those skipped for the kind or for a partial
 * pass. poll_visca_readings queries them one at a time, leaving out unsupported ones and checking
 * before each query whether a shutter convergence, ISO stepping or a polling hold needs the link.
 * After each query it checks the runtime's count of unanswered inquiries.
 */
#include "channel/visca/visca_poll.hpp"

#include "channel/readings/reading_hold.hpp"
#include "channel/readings/reading_query.hpp"

#include <algorithm>
#include <array>
#include <chrono>

namespace tavrin::channel {
namespace {

using R = ReadingKind;

// Inquiries in a row without an answer after which the camera counts as lost.
constexpr std::uint64_t kLostAfterUnanswered = 45;

// A partial pass asks only for these readings, still in enumeration order.
constexpr std::array kPartialReadings{R::ExposureMode, R::Shutter, R::Gain, R::WhiteBalanceMode,
                                      R::ColorTemperature};

// These readings are polled only on a Tail 2.
bool is_tracking_reading(ReadingKind reading) {
  return reading == R::AiTracking || reading == R::TrackMode || reading == R::TrackSpeed ||
         reading == R::AutoZoom || reading == R::OnlyMe;
}

bool skipped(desk::ProtocolKind kind, ReadingKind reading, bool partial) {
  // Zoom and focus positions are never part of a pass; only a direct query reads them.
  if (reading == R::ZoomPosition || reading == R::FocusPosition) return true;
  const bool kato = kind == desk::ProtocolKind::KatoVision;
  if (kato && (reading == R::Flicker || reading == R::Sharpness)) return true;
  if (is_tracking_reading(reading) && kind != desk::ProtocolKind::ObsbotTail2) return true;
  return partial && std::ranges::find(kPartialReadings, reading) == kPartialReadings.end();
}

bool busy(const ChannelRuntime& runtime) { return runtime.converging_shutter || runtime.iso_stepping; }

}  // namespace

std::vector<ReadingKind> visca_poll_readings(desk::ProtocolKind kind, bool partial) {
  // The loop relies on the enumeration's order: Kato Vision runs up to SharpnessKato and other
  // kinds up to OnlyMe, so kinds past those values are never polled.
  const int last = kind == desk::ProtocolKind::KatoVision ? static_cast<int>(R::SharpnessKato)
                                                          : static_cast<int>(R::OnlyMe);
  std::vector<ReadingKind> readings;
  for (int i = 0; i <= last; ++i) {
    const auto reading = static_cast<ReadingKind>(i);
    if (!skipped(kind, reading, partial)) readings.push_back(reading);
  }
  return readings;
}

boost::asio::awaitable<bool> is_polling_held(std::shared_ptr<ChannelRuntime> runtime) {
  const auto now = std::chrono::steady_clock::now();
  // The hold ends exactly at poll_hold_until: at that instant polling may run again.
  co_return now < runtime->poll_hold_until;
}

boost::asio::awaitable<bool> poll_visca_readings(std::shared_ptr<ChannelRuntime> runtime, bool partial) {
  const desk::ProtocolKind kind = runtime->config.protocolKind;
  for (const ReadingKind reading : visca_poll_readings(kind, partial)) {
    // Unsupported readings are skipped before the busy check, so they never end the pass.
    if (co_await is_reading_unsupported(runtime, reading)) continue;
    // Checked before every query, so a convergence started mid-pass stops it; true keeps the
    // camera from counting as lost.
    if (busy(*runtime)) co_return true;
    if (co_await is_polling_held(runtime)) co_return true;
    co_await query_camera_reading(runtime, reading, false);
    // With 44 unanswered in a row the pass goes on; the 45th ends it with false.
    if (runtime->unanswered_inquiries >= kLostAfterUnanswered) co_return false;
  }
  co_return true;
}

}  // namespace tavrin::channel
