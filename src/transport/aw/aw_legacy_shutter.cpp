/*
 * Steps a legacy AW camera's shutter through one of three nine-entry tables, chosen by shutter
 * mode: the current step's position in the chosen table is found and its neighbour up or down is
 * returned.
 */
#include "transport/aw/aw_legacy_shutter.hpp"

#include <algorithm>
#include <array>

namespace tavrin::transport {
namespace {

using StepTable = std::array<std::uint32_t, 9>;

constexpr StepTable kTableA = {0, 2, 3, 5, 6, 7, 8, 9, 10};
constexpr StepTable kTableB = {0, 2, 4, 5, 6, 7, 8, 9, 10};
constexpr StepTable kTableC = {0, 3, 4, 5, 6, 7, 8, 9, 10};

// Modes in the first list share kTableA and those in the second kTableB; any other mode, including
// unknown ones, gets kTableC.
const StepTable& table_for(std::uint32_t mode) {
  switch (mode) {
    case 2: case 5: case 8: case 17: case 19: case 21:
      return kTableA;
    case 7: case 10: case 20: case 22:
      return kTableB;
    default:
      return kTableC;
  }
}

}  // namespace

std::uint32_t next_aw_legacy_shutter_step(std::uint32_t mode, std::uint32_t step, bool up) {
  const StepTable& table = table_for(mode);
  const auto found = std::find(table.begin(), table.end(), step);
  // Position 1 is the answer for a step missing from the table, in either direction; e.g. step 2
  // in kTableC returns 3.
  std::size_t position = 1;
  if (found != table.end()) {
    const auto p = static_cast<std::size_t>(found - table.begin());
    // Up stops at the last entry: from p = 8, min(8, 7) + 1 = 8 returns the same step again, and
    // down from p = 0 stays at 0.
    if (up) position = std::min<std::size_t>(p, table.size() - 2) + 1;
    else position = p == 0 ? 0 : p - 1;
  }
  return table[position];
}

}  // namespace tavrin::transport
