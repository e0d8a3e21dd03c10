/*
 * Turns a tally snapshot into its JSON form: each state is written by its name, the states object
 * follows the map's key order, and the discovered switchers keep their list order. The compact
 * text form is written from that same object.
 */
#include "tally/tally_snapshot.hpp"

#include "core/json_writer.hpp"

#include <nlohmann/json.hpp>

namespace tavrin::tally {
// Off, and any value outside the three enumerators, falls through to "off".
std::string_view tally_state_name(TallyState state) {
  switch (state) {
    case TallyState::Preview: return "preview";
    case TallyState::Program: return "program";
    case TallyState::Off: break;
  }
  return "off";
}

void insert_tally_state(TallyStates& states, std::string key, TallyState state) {
  states.insert_or_assign(std::move(key), state);
}

nlohmann::ordered_json to_json(const TallySnapshot& snapshot) {
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  out["status"] = snapshot.status;
  nlohmann::ordered_json states = nlohmann::ordered_json::object();
  for (const auto& [key, state] : snapshot.states) states[key] = tally_state_name(state);
  out["states"] = std::move(states);
  out["discoveredRelvo"] = nlohmann::ordered_json::array();
  for (const auto& name : snapshot.discoveredRelvo) out["discoveredRelvo"].push_back(name);
  return out;
}

std::string tally_snapshot_json(const TallySnapshot& snapshot) { return core::write_json_compact(to_json(snapshot)); }

}  // namespace tavrin::tally
