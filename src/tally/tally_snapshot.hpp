// The published tally state: the payload of "tally" and part of get_tally.
#pragma once
#include <cstdint>
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace tavrin::tally {

enum class TallyState : std::uint8_t { Off = 0, Preview = 1, Program = 2 };

// Tally by tally key.
using TallyStates = std::map<std::string, TallyState>;

// The JSON name of a tally state: "off", "preview", "program".
std::string_view tally_state_name(TallyState state);

// Adds `key` to a map under construction; a key already there takes `state`.
void insert_tally_state(TallyStates& states, std::string key, TallyState state);

struct TallySnapshot {
  std::string status;
  TallyStates states;

  std::vector<std::string> discoveredRelvo;   // names of the Relvo switchers found
  bool operator==(const TallySnapshot&) const = default;
};

// {"status":…,"states":{key:"off"|"preview"|"program",…},"discoveredRelvo":[…]}
nlohmann::ordered_json to_json(const TallySnapshot& snapshot);
std::string tally_snapshot_json(const TallySnapshot& snapshot);

}  // namespace tavrin::tally
