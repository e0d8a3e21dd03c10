/*
 * Decides whether a tally configuration has a switcher to follow and builds the matching source
 * coroutine. The coroutine gets the hub as a weak pointer, the generation it reports under and the
 * timings of its kind. The hub is expected to ask tally_source_wanted first;
 * make_tally_source_task still returns none for kind none.
 */
#include "tally/tally_sources.hpp"

#include "core/unicode.hpp"
#include "tally/relvo_tally.hpp"

#include <string>

namespace tavrin::tally {

bool tally_source_wanted(const desk::TallyConfig& config) {
  switch (config.kind) {
    case desk::TallyKind::None: return false;
    case desk::TallyKind::Relvo: return true;
    case desk::TallyKind::VMix:
    case desk::TallyKind::Obs:
    case desk::TallyKind::Atem: return !core::is_blank(config.host);
  }
  // Reached only for a kind value outside the listed enumerators.
  return false;
}

std::optional<boost::asio::awaitable<void>> make_tally_source_task(const desk::TallyConfig& config,
                                                                    std::weak_ptr<TallyHub> hub,
                                                                    std::uint64_t generation,
                                                                    const TallySourceTimings& timings) {
  // Trimmed once here so that every kind receives the host without surrounding white space; the
  // obs password is passed as stored.
  std::string host(core::trim_white_space(config.host));
  switch (config.kind) {
    case desk::TallyKind::VMix:
      return run_vmix_tally(std::move(host), config.port, std::move(hub), generation, timings.vmix);
    case desk::TallyKind::Atem:
      return run_atem_tally(std::move(host), config.port, std::move(hub), generation, timings.atem);
    case desk::TallyKind::Obs:
      return run_obs_tally(std::move(host), config.port, config.password, std::move(hub), generation,
                           timings.obs);
    case desk::TallyKind::Relvo:
      // An empty trimmed host becomes none, the Relvo source's case of no fixed switcher.
      return run_relvo_tally(host.empty() ? std::nullopt : std::optional<std::string>(std::move(host)), std::move(hub),
                             generation, timings.relvo);
    case desk::TallyKind::None: break;
  }
  return std::nullopt;
}

}  // namespace tavrin::tally
