/*
 * Sends one VISCA inquiry for a reading and sorts its outcome into answer bookkeeping, an
 * unsupported mark or a counted failure. query_camera_reading times the round trip. A camera
 * syntax error marks the reading unsupported at once. A transport error or a reply that is not a
 * completion goes to record_failure. A completion goes to record_answer and then
 * describe_camera_reading. Strikes are keyed to the channel's running answers counter, and
 * reading_failures.unsupported records only the marks that strikes produced, so
 * forget_no_reply_marks can withdraw just those.
 */
#include "channel/readings/reading_query.hpp"

#include "channel/runtime/state_publication.hpp"
#include "transport/visca/visca_link.hpp"

#include <algorithm>
#include <chrono>
#include <utility>
#include <variant>

namespace tavrin::channel {
namespace {

using transport::ViscaError;

// No-reply strikes of one reading that mark it unsupported.
constexpr std::uint64_t kMissedAnswersUnsupported = 3;
// The camera's error code for a command or inquiry it does not know.
constexpr std::uint8_t kSyntaxError = 0x02;

// Milliseconds since 1970-01-01 UTC, 0 for a clock set before then.
std::uint64_t wall_clock_ms() {
  const auto since = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::system_clock::now().time_since_epoch());
  // A time before the epoch gives a negative count, which becomes 0 instead of wrapping to a huge
  // unsigned value.
  return since.count() > 0 ? static_cast<std::uint64_t>(since.count()) : 0;
}

boost::asio::awaitable<void> record_answer(std::shared_ptr<ChannelRuntime> runtime, ReadingKind reading,
                                           const std::vector<std::uint8_t>& data,
                                           std::chrono::steady_clock::duration round_trip) {
  // Any answer resets the channel-wide run of unanswered inquiries and clears this reading's
  // strikes; answers is the counter that later strikes compare against.
  runtime->unanswered_inquiries = 0;
  ++runtime->reading_failures.answers;
  runtime->reading_failures.strikes.erase(reading);
  auto& diagnostics = runtime->state.diagnostics;
  ++diagnostics.repliesReceived;
  diagnostics.roundTripMs = std::chrono::duration<double, std::milli>(round_trip).count();
  diagnostics.lastReplyAt = wall_clock_ms();
  diagnostics.lastReplyHex = format_reply_hex(data);
  co_return;
}

void record_failure(ChannelRuntime& runtime, ReadingKind reading, ViscaError error) {
  ++runtime.unanswered_inquiries;
  if (error.kind == ViscaError::Kind::NoReply) {
    bool unsupported = false;
    {
      auto& strikes = runtime.reading_failures.strikes[reading];
      // First miss: count 1, answers_then A. Another miss while answers is still A adds nothing.
      // Once the camera answers anything, answers is A+1 and the next miss makes count 2, so a
      // third strike needs two answers in between.
      if (strikes.count == 0 || strikes.answers_then != runtime.reading_failures.answers) {
        ++strikes.count;
        strikes.answers_then = runtime.reading_failures.answers;
      }
      unsupported = strikes.count >= kMissedAnswersUnsupported;
      // Recorded in this set so that forget_no_reply_marks can later take this mark back;
      // syntax-error marks are kept out of it.
      if (unsupported) runtime.reading_failures.unsupported.insert(reading);
    }
    if (unsupported) mark_reading_unsupported(runtime, reading);
  }
  // Every failure counts here and replaces lastError, whether or not it was a no-reply strike.
  ++runtime.state.diagnostics.requestsFailed;
  runtime.state.lastError = transport::format_visca_error(error);
}

}  // namespace

boost::asio::awaitable<void> forget_no_reply_marks(std::shared_ptr<ChannelRuntime> runtime) {
  std::set<ReadingKind> marked;
  marked = std::exchange(runtime->reading_failures.unsupported, {});
  runtime->reading_failures.strikes.clear();
  if (marked.empty()) co_return;
  // Only names that belong to a strike-marked reading are removed; names added for a syntax error
  // stay, because those readings were erased from the set.
  std::erase_if(runtime->state.diagnostics.unsupported, [&](const std::string& name) {
    return std::ranges::any_of(marked, [&](ReadingKind kind) { return transport::visca_inquiry_name(kind) == name; });
  });
}

std::string format_reply_hex(std::span<const std::uint8_t> data) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  for (const std::uint8_t byte : data) {
    if (!text.empty()) text += ' ';
    // High nibble first, then low: a byte of 0x0A gives "0A".
    text += kDigits[byte >> 4];
    text += kDigits[byte & 0x0F];
  }
  return text;
}

boost::asio::awaitable<void> query_camera_reading(std::shared_ptr<ChannelRuntime> runtime, ReadingKind reading,
                                                  bool force) {
  std::shared_ptr<transport::ViscaLink> link;
  link = runtime->visca_link;
  // Without a link nothing is sent and no counter changes.
  if (!link) co_return;
  const auto started = std::chrono::steady_clock::now();
  auto reply = co_await transport::send_visca_command(std::move(link), transport::build_visca_inquiry(reading));
  const auto round_trip = std::chrono::steady_clock::now() - started;
  if (!reply) {
    const ViscaError error = reply.error();
    if (error.kind == ViscaError::Kind::Camera && error.code == kSyntaxError) {
      runtime->reading_failures.unsupported.erase(reading);  // the camera's own word: kept by a new session
      mark_reading_unsupported(*runtime, reading);
      co_return;
    }
    record_failure(*runtime, reading, error);
    co_return;
  }
  // Any reply variant other than a completion is counted as a malformed failure.
  auto* completion = std::get_if<transport::ViscaCompletion>(&*reply);
  if (!completion) {
    record_failure(*runtime, reading, ViscaError::malformed());
    co_return;
  }
  // The answer is counted before its payload is applied.
  co_await record_answer(runtime, reading, completion->payload, round_trip);
  describe_camera_reading(*runtime, reading, completion->payload, force);
}

}  // namespace tavrin::channel
