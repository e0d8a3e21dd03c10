// The three tally states by their short names, for tables of expected tallies:
// `using namespace test::tally_states;`.
#pragma once
#include "tally/tally_snapshot.hpp"

namespace tavrin::test::tally_states {

inline constexpr auto Off = tally::TallyState::Off;
inline constexpr auto Preview = tally::TallyState::Preview;
inline constexpr auto Program = tally::TallyState::Program;

}  // namespace tavrin::test::tally_states
