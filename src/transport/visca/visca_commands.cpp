/*
 * Builds the byte packets of VISCA commands addressed to camera 1 (81 01 ...). Small helpers shape
 * the variable bytes: clamped bounds a value, low_byte and the nibble splitters keep the low bits,
 * and with_value_byte and preset_packet refuse bytes a camera would misread, returning
 * core::Result instead of a packet. Every packet passes through packet(), which validates the
 * bytes with ViscaPacket::from_bytes and throws std::logic_error if a builder ever produces an
 * invalid one. The public builders fix the command bytes and call one of these helpers.
 */
#include "transport/visca/visca_commands.hpp"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <stdexcept>
#include <string>

#include "core/saturating_round.hpp"

namespace tavrin::transport {
namespace {

// Builders write fixed bytes, nibbles and clamped values; a terminator inside
// one of their packets is a fault in the builder itself.
ViscaPacket packet(std::initializer_list<std::uint8_t> bytes) {
  // A refusal from from_bytes here means the builder's own constant bytes are wrong, so it is
  // thrown rather than returned to the caller.
  auto made = ViscaPacket::from_bytes(bytes);
  if (!made) throw std::logic_error("VISCA builder made a bad packet: " + made.error());
  return *made;
}

// The clamp happens in int before the cast, so 30 clamped to 0..3 gives 03 rather than the wrapped
// low byte of 30.
std::uint8_t clamped(int value, int low, int high) {
  return static_cast<std::uint8_t>(std::clamp(value, low, high));
}

// Negative values keep their two's-complement low bits: -1 gives FF and -128 gives 80.
std::uint8_t low_byte(int value) { return static_cast<std::uint8_t>(value & 0xFF); }

std::uint8_t flag(bool on) { return on ? 0x01 : 0x00; }

// A packet 81 01 <prefix...> vv FF whose value byte is the low 8 bits of the
// value as they are. VISCA value bytes lie in 00..7F: FF would end the packet
// early and the others above 7F read as message headers, so they are refused.
core::Result<ViscaPacket> with_value_byte(std::uint8_t b2, std::uint8_t b3, int value,
                                          const char* what) {
  // Values are not clamped: 256 has the low byte 00 and is sent as 00, while -1 (FF) and 128 (80)
  // are refused.
  constexpr std::uint8_t kHighestValueByte = 0x7F;
  const std::uint8_t byte = low_byte(value);
  if (byte > kHighestValueByte)
    return core::fail("Cannot send " + std::string(what) + " " + std::to_string(value) +
                      " to a VISCA camera: its byte must lie in 00..7F.");
  return packet({0x81, 0x01, b2, b3, byte, 0xFF});
}

core::Result<ViscaPacket> preset_packet(std::uint8_t action, int preset) {
  // Computed in 64 bits: preset - 1 must not overflow for the lowest preset.
  const long long byte = std::max(0LL, static_cast<long long>(preset) - 1);
  // Preset 1 gives byte 00, preset 0 and every negative preset are raised to 00, preset 255 gives
  // FE and preset 256 would reach the terminator, so it fails.
  if (byte >= ViscaPacket::kTerminator)
    return core::fail("Preset " + std::to_string(preset) +
                      " is out of range for a VISCA camera. Choose a preset from 1 to 255.");
  return packet({0x81, 0x01, 0x04, 0x3F, action, static_cast<std::uint8_t>(byte), 0xFF});
}

ViscaPacket sixteen_bit(std::uint8_t command, std::int32_t value) {
  // Only the low 16 bits are kept, as four nibbles, one per byte from the top: 5600 (0x15E0) gives
  // 01 05 0E 00.
  const auto v = static_cast<std::uint32_t>(value);
  return packet({0x81, 0x01, 0x04, command, static_cast<std::uint8_t>((v >> 12) & 0x0F),
                 static_cast<std::uint8_t>((v >> 8) & 0x0F), static_cast<std::uint8_t>((v >> 4) & 0x0F),
                 static_cast<std::uint8_t>(v & 0x0F), 0xFF});
}

ViscaPacket drive(std::uint8_t command, std::uint8_t direction, int speed) {
  // The speed shares the byte with the direction's high nibble and keeps only its low 4 bits:
  // direction 30 with speed 5 gives 35, but speed 18 gives 32 and -1 gives 3F.
  return packet({0x81, 0x01, 0x04, command, static_cast<std::uint8_t>(direction | (speed & 0x0F)), 0xFF});
}

}  // namespace

// Near and far use the opposite direction nibbles from tele and wide: 3 drives focus near but
// zooms wide.
ViscaPacket build_visca_focus_near(int speed) { return drive(0x08, 0x30, speed); }
ViscaPacket build_visca_focus_far(int speed) { return drive(0x08, 0x20, speed); }
ViscaPacket build_visca_focus_stop() { return packet({0x81, 0x01, 0x04, 0x08, 0x00, 0xFF}); }
ViscaPacket build_visca_zoom_tele(int speed) { return drive(0x07, 0x20, speed); }
ViscaPacket build_visca_zoom_wide(int speed) { return drive(0x07, 0x30, speed); }
ViscaPacket build_visca_zoom_stop() { return packet({0x81, 0x01, 0x04, 0x07, 0x00, 0xFF}); }

core::Result<ViscaPacket> build_visca_preset_recall(int preset) { return preset_packet(0x02, preset); }
core::Result<ViscaPacket> build_visca_preset_store(int preset) { return preset_packet(0x01, preset); }
core::Result<ViscaPacket> build_visca_preset_clear(int preset) { return preset_packet(0x00, preset); }

ViscaPacket build_visca_exposure_mode(bool manual) {
  // Manual mode is 03 and automatic is 00.
  return packet({0x81, 0x01, 0x04, 0x39, static_cast<std::uint8_t>(manual ? 0x03 : 0x00), 0xFF});
}
ViscaPacket build_visca_backlight(bool on) {
  return packet({0x81, 0x01, 0x04, 0x33, static_cast<std::uint8_t>(on ? 0x02 : 0x03), 0xFF});
}
core::Result<ViscaPacket> build_visca_flicker(int value) {
  return with_value_byte(0x04, 0x23, value, "flicker value");
}
core::Result<ViscaPacket> build_visca_flicker_kato(int value) {
  return with_value_byte(0x04, 0x32, value, "flicker value");
}
core::Result<ViscaPacket> build_visca_wb_mode(int mode) {
  return with_value_byte(0x04, 0x35, mode, "white-balance mode");
}
ViscaPacket build_visca_one_push_wb() { return packet({0x81, 0x01, 0x04, 0x10, 0x05, 0xFF}); }
ViscaPacket build_visca_one_push_af() { return packet({0x81, 0x01, 0x04, 0x18, 0x01, 0xFF}); }
ViscaPacket build_visca_image_style(int value) {
  return packet({0x81, 0x01, 0x04, 0x40, clamped(value, 0, 3), 0xFF});
}
ViscaPacket build_visca_orientation(int value) {
  // Any positive value gives 01; zero and negative values give 00.
  return packet({0x81, 0x01, 0x04, 0x67, flag(value > 0), 0xFF});
}
core::Result<ViscaPacket> build_visca_record(int value) {
  return with_value_byte(0x04, 0x66, value, "recording value");
}
ViscaPacket build_visca_home() { return packet({0x81, 0x01, 0x06, 0x04, 0xFF}); }
ViscaPacket build_visca_gain_step(bool up) {
  // Up is 02 and down is 03; build_visca_shutter_step uses the reverse pairing, 03 for a higher
  // code.
  return packet({0x81, 0x01, 0x04, 0x0C, static_cast<std::uint8_t>(up ? 0x02 : 0x03), 0xFF});
}
ViscaPacket build_visca_shutter_step(bool higher_code) {
  return packet({0x81, 0x01, 0x04, 0x0A, static_cast<std::uint8_t>(higher_code ? 0x03 : 0x02), 0xFF});
}

ViscaPacket build_visca_tracking_switch(bool on) {
  return packet({0x81, 0x01, 0x8E, 0x00, static_cast<std::uint8_t>(on ? 0x02 : 0x03), 0xFF});
}
ViscaPacket build_visca_tracking_switch_kato(bool on) {
  return packet({0x81, 0x01, 0x7E, 0x04, 0x3A, static_cast<std::uint8_t>(on ? 0x02 : 0x03), 0xFF});
}
ViscaPacket build_visca_track_mode(int value) {
  return packet({0x81, 0x01, 0x8E, 0x01, clamped(value, 0, 3), 0xFF});
}
ViscaPacket build_visca_track_mode_switch(int value) {
  // Same command as build_visca_track_mode, but only 00 or 01 are ever sent.
  return packet({0x81, 0x01, 0x8E, 0x01, flag(value > 0), 0xFF});
}
ViscaPacket build_visca_track_speed(int value) {
  return packet({0x81, 0x01, 0x8E, 0x02, clamped(value, 0, 2), 0xFF});
}
ViscaPacket build_visca_track_speed_full(int speed, bool pan_auto, int pan_level, bool pitch_auto,
                                         int pitch_level) {
  // Each argument is clamped on its own, so one value out of range cannot shift or corrupt the
  // bytes of the others.
  return packet({0x81, 0x01, 0x8E, 0x02, clamped(speed, 0, 5), flag(pan_auto), clamped(pan_level, 1, 10),
                 flag(pitch_auto), clamped(pitch_level, 1, 10), 0xFF});
}
ViscaPacket build_visca_auto_zoom(int value) {
  return packet({0x81, 0x01, 0x8E, 0x03, clamped(value, 0, 7), 0xFF});
}
core::Result<ViscaPacket> build_visca_only_me(int value) {
  return with_value_byte(0x8E, 0x04, value, "only-me value");
}

ViscaPacket build_visca_pan_tilt_drive(int direction_index, int pan_speed, int tilt_speed) {
  // Pan: 01 left, 02 right, 03 stop. Tilt: 01 up, 02 down, 03 stop.
  static constexpr std::array<std::uint8_t, 9> kPan{0x03, 0x03, 0x01, 0x02, 0x01, 0x02, 0x01, 0x02, 0x03};
  static constexpr std::array<std::uint8_t, 9> kTilt{0x01, 0x02, 0x03, 0x03, 0x01, 0x01, 0x02, 0x02, 0x03};
  // The index is tested before it reaches the tables, so out-of-range values, negatives included,
  // use entry 8 and stop both axes. Index 5 (upRight) gives pan 02 (right) and tilt 01 (up).
  const std::size_t index = direction_index >= 0 && direction_index < 9 ? direction_index : 8;
  // Clamping keeps both speed bytes at least 01; a speed of 0 or less becomes 01.
  return packet({0x81, 0x01, 0x06, 0x01, clamped(pan_speed, 1, 24), clamped(tilt_speed, 1, 23), kPan[index],
                 kTilt[index], 0xFF});
}

ViscaPacket build_visca_direct(std::uint8_t command, int value) {
  // The value is cut to 8 bits without clamping: 200 (C8) gives 0C 08, 300 wraps to 2C and gives
  // 02 0C, and -1 gives 0F 0F.
  const std::uint8_t byte = low_byte(value);
  return packet({0x81, 0x01, 0x04, command, 0x00, 0x00, static_cast<std::uint8_t>(byte >> 4),
                 static_cast<std::uint8_t>(byte & 0x0F), 0xFF});
}
ViscaPacket build_visca_brightness(int value) { return build_visca_direct(0x4D, value); }
ViscaPacket build_visca_contrast(int value) { return build_visca_direct(0xA2, value); }
ViscaPacket build_visca_saturation(int value) { return build_visca_direct(0xA3, value); }
ViscaPacket build_visca_sharpness(int value) { return build_visca_direct(0x42, value); }
ViscaPacket build_visca_sharpness_alt(int value) { return build_visca_direct(0xA4, value); }
ViscaPacket build_visca_hue(int value) { return build_visca_direct(0xA5, value); }
ViscaPacket build_visca_iris(int value) { return build_visca_direct(0x4B, value); }
ViscaPacket build_visca_shutter(int value) { return build_visca_direct(0x4A, value); }
ViscaPacket build_visca_exposure_compensation(int value) { return build_visca_direct(0x4E, value); }
ViscaPacket build_visca_red_gain(int value) { return build_visca_direct(0x43, value); }
ViscaPacket build_visca_blue_gain(int value) { return build_visca_direct(0x44, value); }

ViscaPacket build_visca_color_temperature(int kelvin) { return sixteen_bit(0x20, kelvin); }
// A ratio of 2.5 gives 250 (0x00FA), sent as 00 00 0F 0A; values above 65535 keep only their low
// 16 bits.
ViscaPacket build_visca_zoom_ratio(double ratio) { return sixteen_bit(0x47, core::round_to_i32(ratio * 100.0)); }
ViscaPacket build_visca_zoom_ratio_fine(double ratio) {
  // In the fine form 2.5 gives 2500 (0x09C4), sent as 00 09 0C 04.
  return sixteen_bit(0x47, core::round_to_i32(ratio * 1000.0));
}

ViscaPacket build_visca_focus_mode(bool automatic) {
  // Automatic is 02 and manual is 03.
  return packet({0x81, 0x01, 0x04, 0x38, static_cast<std::uint8_t>(automatic ? 0x02 : 0x03), 0xFF});
}
ViscaPacket build_visca_focus_position(int position) { return sixteen_bit(0x48, position); }

}  // namespace tavrin::transport
