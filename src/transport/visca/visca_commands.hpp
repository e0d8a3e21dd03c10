// Builders of the VISCA command packets the desk sends to a camera at address 1.
//
// Builders clamp where stated and otherwise write the low bits of what they are
// given. A builder whose value byte is written unchanged refuses a value whose
// byte would be FF, the terminator, and returns the text of the refusal.
#pragma once
#include <cstdint>

#include "core/result.hpp"
#include "transport/visca/visca_packet.hpp"

namespace tavrin::transport {

// Drives: p is the speed nibble (the caller keeps it to 0..7).
ViscaPacket build_visca_focus_near(int speed);  // 81 01 04 08 3p FF
ViscaPacket build_visca_focus_far(int speed);   // 81 01 04 08 2p FF
ViscaPacket build_visca_focus_stop();           // 81 01 04 08 00 FF
ViscaPacket build_visca_zoom_tele(int speed);   // 81 01 04 07 2p FF
ViscaPacket build_visca_zoom_wide(int speed);   // 81 01 04 07 3p FF
ViscaPacket build_visca_zoom_stop();            // 81 01 04 07 00 FF

// Presets are numbered from 1 on the desk and from 0 in VISCA: the byte is
// preset - 1, raised to 0. Presets above 255 would need the byte FF and are
// refused.
core::Result<ViscaPacket> build_visca_preset_recall(int preset);  // 81 01 04 3F 02 pp FF
core::Result<ViscaPacket> build_visca_preset_store(int preset);   // 81 01 04 3F 01 pp FF
core::Result<ViscaPacket> build_visca_preset_clear(int preset);   // 81 01 04 3F 00 pp FF

ViscaPacket build_visca_exposure_mode(bool manual);  // 81 01 04 39 03|00 FF
ViscaPacket build_visca_backlight(bool on);          // 81 01 04 33 02|03 FF
core::Result<ViscaPacket> build_visca_flicker(int value);       // 81 01 04 23 vv FF
core::Result<ViscaPacket> build_visca_flicker_kato(int value);  // 81 01 04 32 vv FF
core::Result<ViscaPacket> build_visca_wb_mode(int mode);        // 81 01 04 35 vv FF
ViscaPacket build_visca_one_push_wb();                          // 81 01 04 10 05 FF
ViscaPacket build_visca_one_push_af();                          // 81 01 04 18 01 FF
ViscaPacket build_visca_image_style(int value);                 // 81 01 04 40 (0..3) FF
ViscaPacket build_visca_orientation(int value);                 // 81 01 04 67 (01 if > 0) FF
core::Result<ViscaPacket> build_visca_record(int value);        // 81 01 04 66 vv FF
ViscaPacket build_visca_home();                                 // 81 01 06 04 FF
// One notch of the camera's gain, up or down.
ViscaPacket build_visca_gain_step(bool up);                     // 81 01 04 0C 02|03 FF
// Towards a higher shutter code (slower) or a lower one.
ViscaPacket build_visca_shutter_step(bool higher_code);         // 81 01 04 0A 03|02 FF

// Subject tracking.
ViscaPacket build_visca_tracking_switch(bool on);       // 81 01 8E 00 02|03 FF
ViscaPacket build_visca_tracking_switch_kato(bool on);  // 81 01 7E 04 3A 02|03 FF
ViscaPacket build_visca_track_mode(int value);          // 81 01 8E 01 (0..3) FF
ViscaPacket build_visca_track_mode_switch(int value);   // 81 01 8E 01 (01 if > 0) FF
ViscaPacket build_visca_track_speed(int value);         // 81 01 8E 02 (0..2) FF
// 81 01 8E 02 ss fa la fb lb FF: speed 0..5, two flags, two levels 1..10.
ViscaPacket build_visca_track_speed_full(int speed, bool pan_auto, int pan_level, bool pitch_auto,
                                         int pitch_level);
ViscaPacket build_visca_auto_zoom(int value);          // 81 01 8E 03 (0..7) FF
core::Result<ViscaPacket> build_visca_only_me(int value);  // 81 01 8E 04 vv FF

// Pan/tilt drive, 81 01 06 01 VV WW PP TT FF. Direction index: up 0, down 1,
// left 2, right 3, upLeft 4, upRight 5, downLeft 6, downRight 7, stop 8 (any
// other index stops too). Pan speed is clamped to 1..24, tilt speed to 1..23.
ViscaPacket build_visca_pan_tilt_drive(int direction_index, int pan_speed, int tilt_speed);

// 81 01 04 cc 00 00 0p 0q FF: the low 8 bits of the value as two nibbles.
ViscaPacket build_visca_direct(std::uint8_t command, int value);
ViscaPacket build_visca_brightness(int value);     // cc = 4D
ViscaPacket build_visca_contrast(int value);       // cc = A2
ViscaPacket build_visca_saturation(int value);     // cc = A3
ViscaPacket build_visca_sharpness(int value);      // cc = 42 (Kato Vision)
ViscaPacket build_visca_sharpness_alt(int value);  // cc = A4
ViscaPacket build_visca_hue(int value);            // cc = A5
ViscaPacket build_visca_iris(int value);           // cc = 4B
ViscaPacket build_visca_shutter(int value);        // cc = 4A
ViscaPacket build_visca_exposure_compensation(int value);  // cc = 4E
ViscaPacket build_visca_red_gain(int value);       // cc = 43
ViscaPacket build_visca_blue_gain(int value);      // cc = 44

// 81 01 04 cc 0p 0q 0r 0s FF: the low 16 bits as four nibbles.
ViscaPacket build_visca_color_temperature(int kelvin);  // cc = 20
// The zoom ratio times 100 (times 1000 for the fine form), rounded half away
// from zero and saturated to 32 bits (NaN gives 0); cc = 47.
ViscaPacket build_visca_zoom_ratio(double ratio);
ViscaPacket build_visca_zoom_ratio_fine(double ratio);

ViscaPacket build_visca_focus_mode(bool automatic);  // 81 01 04 38 02|03 FF
ViscaPacket build_visca_focus_position(int position);  // 81 01 04 48 0p 0q 0r 0s FF, cc = 48

}  // namespace tavrin::transport
