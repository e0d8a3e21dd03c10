// The JSON name of a tally state.
#pragma once
#include "tally/tally_snapshot.hpp"

#include <string_view>

namespace tavrin::tally {

// "off", "preview", "program".
std::string_view tally_state_name(TallyState state);

}  // namespace tavrin::tally
