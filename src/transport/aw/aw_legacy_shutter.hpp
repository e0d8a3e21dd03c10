// Shutter steps of legacy AW cameras: nine steps in one of three tables,
// chosen by the camera's shutter mode.
#pragma once
#include <cstdint>

namespace tavrin::transport {

// The step one position up or down from `step` in the table of `mode`. A step
// not in the table goes to the table's second position either way; the ends
// of the table stay where they are.
std::uint32_t next_aw_legacy_shutter_step(std::uint32_t mode, std::uint32_t step, bool up);

}  // namespace tavrin::transport
