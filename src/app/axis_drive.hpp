// Turning input axis values into continuous drive actions: pan and tilt
// combined into one pan-tilt drive, a repeated value sending nothing, and the
// stops when the inputs are released. The caller holds the lock of the
// InputAxisState it passes.
#pragma once
#include "app/input_item.hpp"
#include "app/input_motion_state.hpp"
#include "desk/desk.hpp"

#include <cstddef>
#include <optional>
#include <vector>

namespace tavrin::app {

// Whom the drives are for and how fast the axes may drive.
struct DriveContext {
  std::size_t channel = 0;
  desk::Speeds speeds;
};

// The fixed top speed of a focus drive.
inline constexpr std::int32_t kFocusDriveMaximum = 7;

// The speed for axis value x (not 0): ceil(maximum x |x|), held to 1..maximum.
std::int32_t axis_speed(std::int32_t maximum, double x);

// Stores x (a value that is not a number counts as 0) as the axis that the
// MIDI catalogue index `key` drives, and returns the drive it gives, if that
// differs from the last one sent. Keys other than the pan, tilt, zoom and
// focus axes and held buttons give nothing.
std::vector<InputItem> map_axis_to_action(InputAxisState& state, double x, std::size_t key,
                                          const DriveContext& context);

// The pan-tilt drive of the pan and tilt axes as they stand, unless it is the
// one last sent.
std::optional<InputItem> map_pan_tilt_axes(InputAxisState& state, const DriveContext& context);

// Resets the record; when anything was moving or had been sent and the channel
// is online, returns the pan-tilt, zoom and focus stops for it.
std::vector<InputItem> release_axis_moves(InputAxisState& state, std::size_t channel, bool online);

}  // namespace tavrin::app
