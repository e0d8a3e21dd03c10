// The source task for each tally kind, as the hub starts it.
#pragma once
#include "desk/desk.hpp"
#include "tally/atem_tally.hpp"
#include "tally/obs_tally.hpp"
#include "tally/relvo_timings.hpp"
#include "tally/vmix_tally.hpp"

#include <boost/asio/awaitable.hpp>

#include <cstdint>
#include <memory>
#include <optional>

namespace tavrin::tally {

class TallyHub;

// The time limits and retry pauses of every source.
struct TallySourceTimings {
  VmixTimings vmix;
  AtemTimings atem;
  ObsTimings obs;
  RelvoTimings relvo;
};

// Whether `config` has something to connect to: relvo always (with no host it
// takes the first switcher it finds), vMix, obs and atem when the trimmed host
// is not empty, none never.
bool tally_source_wanted(const desk::TallyConfig& config);

// The task that follows the switcher of `config` (a wanted one) and reports to
// `hub` under `generation`; none for a kind whose source is not built in.
std::optional<boost::asio::awaitable<void>> make_tally_source_task(const desk::TallyConfig& config,
                                                                    std::weak_ptr<TallyHub> hub,
                                                                    std::uint64_t generation,
                                                                    const TallySourceTimings& timings);

}  // namespace tavrin::tally
