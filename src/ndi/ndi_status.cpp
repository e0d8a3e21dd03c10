/*
 * Runs the NDI status loop and the steps it uses. Each pass of run_ndi_status_task lists the
 * channel sources and matches them against the finder's sources. plan_slots then decides which of
 * nine slots shows which camera, and each slot is given its source. Each slot's receiver
 * statistics become a StreamStatus; when these change, a status line is logged and "ndi-status"
 * goes to the shell, and an unchanged set is still re-sent once timing.resend has passed. Each
 * pass waits for timing.pass or the engine's wake signal, and the loop ends when the receiver-set
 * flag is true.
 */
#include "ndi/ndi_status.hpp"

#include "core/timeout.hpp"
#include "ndi/ndi_log.hpp"
#include "ndi/page_link.hpp"
#include "ndi/source_resolution.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace tavrin::ndi {
namespace {

using Clock = std::chrono::steady_clock;
using Statuses = std::array<StreamStatus, 9>;

StreamStatus read_status(const ReceiverStats& stats, std::uint64_t now_ms, std::chrono::milliseconds window) {
  const std::uint64_t last = stats.last_frame.load();
  // A last frame stamped after now_ms counts as age 0 rather than wrapping around.
  const std::uint64_t age = last > now_ms ? 0 : now_ms - last;
  return {.source = stats.source(),
          .connected = last != 0 && age < static_cast<std::uint64_t>(window.count()),
          .width = stats.width.load(),
          .height = stats.height.load(),
          .fps = stats.fps.load(),
          .shown = stats.shown.load(),
          .encodeUs = stats.encode_us.load(),
          .sendUs = stats.send_us.load()};
}

std::string status_line(const Statuses& entries, std::size_t sources_seen, const PageLink& link) {
  std::string joined;
  for (std::size_t slot = 0; slot < entries.size(); ++slot) {
    const StreamStatus& e = entries[slot];
    // Slots with no source that are not connected are skipped, but the slot number is kept, so
    // "3:" always means slot 3.
    if (e.source.empty() && !e.connected) continue;
    if (!joined.empty()) joined += "; ";
    joined += std::to_string(slot) + ":" + (e.connected ? "LIVE " : "wait ") + e.source + " " + std::to_string(e.width) +
              "x" + std::to_string(e.height) + " in " + std::to_string(e.fps) + " shown " + std::to_string(e.shown) +
              " enc " + std::to_string(e.encodeUs) + "us snd " + std::to_string(e.sendUs) + "us";
  }
  if (joined.empty()) joined = "nothing connected";
  return "status: " + joined + " | sources seen " + std::to_string(sources_seen) + " | sent " +
         std::to_string(link.sent()) + " failed " + std::to_string(link.failed());
}

nlohmann::ordered_json status_payload(const Statuses& entries) {
  nlohmann::ordered_json streams = nlohmann::ordered_json::array();
  for (const StreamStatus& e : entries)
    streams.push_back({{"source", e.source},
                       {"connected", e.connected},
                       {"width", e.width},
                       {"height", e.height},
                       {"fps", e.fps},
                       {"shown", e.shown},
                       {"encodeUs", e.encodeUs},
                       {"sendUs", e.sendUs}});
  return {{"streams", std::move(streams)}};
}

}  // namespace

SlotPlan plan_slots(const std::array<std::optional<NdiSource>, 8>& cameras, std::uint8_t selected, std::uint8_t layout) {
  // Example: a selected value of 9 is clamped to 7.
  const std::uint8_t s = std::min<std::uint8_t>(selected, 7);
  SlotPlan plan;
  // In layout 0, a camera at the selected slot is covered there and moves to slot 8. Otherwise
  // covered is 8, meaning none of slots 0–7 is covered.
  plan.covered = layout == 0 && cameras[s] ? s : 8;
  for (std::uint8_t slot = 0; slot < 8; ++slot) {
    // Layout 1 shows only slots 0–3 and layout 2 only slots 4–7; any other layout shows all eight
    // except the covered one.
    const bool hidden = (layout == 1 && slot >= 4) || (layout == 2 && slot < 4) || slot == plan.covered;
    if (!hidden) plan.sources[slot] = cameras[slot];
  }
  // Slot 8 gets the selected camera only in layout 0 and stays empty in every other layout.
  if (layout == 0) plan.sources[8] = cameras[s];
  return plan;
}

boost::asio::awaitable<void> run_ndi_status_task(std::shared_ptr<NdiEngine> engine,
                                                 std::shared_ptr<const ReceiverSetFlag> flag,
                                                 std::array<StatusSlot, 9> slots) {
  const StatusTiming& timing = engine->status_timing();
  std::optional<Statuses> last;
  Clock::time_point last_emission = timing.now();
  while (!flag->load()) {
    std::vector<ChannelSourceEntry> channels;
    if (auto lister = engine->channel_source_lister()) {
      auto listing = lister();
      // Without a lister, channels stays empty and every camera below stays empty.
      channels = co_await std::move(listing);
    }
    const std::vector<NdiSource> sources = engine->finder().sources();
    std::array<std::optional<NdiSource>, 8> cameras;
    // Only the first eight channels are used; fewer channels leave the later cameras empty.
    for (std::size_t i = 0; i < cameras.size() && i < channels.size(); ++i) {
      cameras[i] = resolve_channel_source(channels[i], sources);
      prefer_known_address(cameras[i], channels[i].host, engine->finder().address_history());
    }

    const SlotPlan plan = plan_slots(cameras, engine->selected_slot(), engine->layout());
    engine->set_covered_slot(plan.covered);
    // Each of the nine slots is handed its planned source on every pass, empty ones included.
    for (std::size_t slot = 0; slot < slots.size(); ++slot) set_source_slot(*slots[slot].source, plan.sources[slot]);

    const Clock::time_point now = timing.now();
    const std::uint64_t now_ms = engine->millis_since_base(now);
    Statuses entries;
    for (std::size_t slot = 0; slot < slots.size(); ++slot)
      entries[slot] = read_status(*slots[slot].stats, now_ms, timing.connected);
    // The covered slot reports the stream of slot 8, where its camera moved, with shown taken from
    // slot 8's thumbnail rate instead.
    if (plan.covered < 8) {
      StreamStatus& covered = entries[plan.covered];
      const StreamStatus& main = entries[8];
      covered.source = main.source;
      covered.connected = main.connected;
      covered.width = main.width;
      covered.height = main.height;
      covered.fps = main.fps;
      covered.shown = slots[8].stats->thumb_fps.load();
    }

    // The first pass always emits, because last starts empty; later passes emit when any field of
    // any slot differs.
    if (!last || *last != entries) {
      engine->log().append(status_line(entries, sources.size(), *engine->page_link()));
      engine->shell().emit("ndi-status", status_payload(entries));
      last = entries;
      last_emission = now;
    } else if (now - last_emission > timing.resend) {
      engine->shell().emit("ndi-status", status_payload(entries));
      last_emission = now;
    }

    // The wait lasts at most timing.pass, and the wake signal ends it early; the flag is checked
    // again before the next pass.
    auto woken = core::with_timeout(timing.pass, engine->wake_signal().wait());
    co_await std::move(woken);
  }
}

}  // namespace tavrin::ndi
