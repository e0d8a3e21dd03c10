// The AW protocol's value forms and tables.
#pragma once
#include "desk/desk.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace tavrin::transport {

// Upper-case hexadecimal, zero-padded to at least `digits` digits (OGU:{v} with
// 2, OSD:B1:{v} with 3, OSH:{v} with 1).
std::string format_aw_hex(std::uint32_t value, int digits);

// Decimal, zero-padded to at least `digits` digits (Z{v}, P{v}, R{v} with 2).
std::string format_aw_decimal(std::uint32_t value, int digits);

// Pedestal as OSJ:0F takes it: clamp(v, -150, 150) + 2048 in three hex digits.
std::string format_aw_pedestal(std::int32_t value);

// Pedestal as OTP takes it: clamp(v, -150, 150) + 150 in three hex digits.
std::string format_aw_offset(std::int32_t value);

// The label of an AW shutter step; the mode code picks one of two tables.
std::string_view aw_shutter_label(std::uint32_t mode, std::uint32_t step);

// A red or blue gain value limited as the camera kind takes it: OBSBOT Tail 2
// 0 and 2..255 (1..253 shifted up by one), AW -150..150, camcorders -30..30,
// every other kind 0..255.
std::int32_t clamp_rb_gain_for_protocol(desk::ProtocolKind kind, std::int32_t value);

}  // namespace tavrin::transport
