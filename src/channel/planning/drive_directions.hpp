// The pan-tilt drive's direction names ("up" ... "downRight", "stop") in each
// camera protocol's terms. Names are compared exactly, letter case included;
// any other name, "stop" among them, stops.
#pragma once
#include <cstdint>
#include <string_view>
#include <utility>

namespace tavrin::channel {

// The unit direction for ONVIF: x right, y up; (0, 0) to stop.
std::pair<double, double> direction_vector(std::string_view direction);

// The AW pan and tilt drive values: 50 stops, 50 ± the speed (kept to 1..49)
// moves.
std::pair<std::int32_t, std::int32_t> aw_pan_tilt_speeds(std::string_view direction, std::int32_t pan,
                                                          std::int32_t tilt);

// The sign of a zoom or focus drive's direction: -1, 1, or 0 to stop.
inline int drive_sign(std::int32_t direction) { return direction < 0 ? -1 : (direction > 0 ? 1 : 0); }

// The direction index of the VISCA pan-tilt drive: 0..7, 8 to stop.
int visca_direction_index(std::string_view direction);

}  // namespace tavrin::channel
