/*
 * Table tests that pin every VISCA command builder to the exact bytes it emits, shown as hex text.
 * Builders that can refuse a value return core::Result<ViscaPacket> and the rest return a
 * ViscaPacket, so text has one overload for each and turns a refusal into its message. Further
 * tests check which values are refused and with what wording, and how ViscaPacket::from_bytes
 * judges raw bytes and tells an inquiry from a command.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "support/hex.hpp"
#include "transport/visca/visca_commands.hpp"

namespace tavrin::transport {
namespace {

using test::hex_bytes;
using test::hex_text;

std::string text(const ViscaPacket& packet) { return hex_text(packet.bytes()); }
// A refusal renders as its error prefixed with "refused: ", so a row that expected bytes fails
// showing the reason.
std::string text(const core::Result<ViscaPacket>& packet) {
  return packet ? hex_text(packet->bytes()) : "refused: " + packet.error();
}

// One table row: a label for failure output, the builder call held in a std::function so it runs
// inside the loop, and the expected hex text.
struct Case {
  const char* what;
  std::function<std::string()> build;
  const char* expected;
};

// Integer extremes, used to show that builders clamp or refuse rather than overflow.
constexpr int kMax = std::numeric_limits<int>::max();
constexpr int kMin = std::numeric_limits<int>::min();

// In the one-byte drive commands the speed fills the low nibble: focus near 5 gives 35, focus far
// 7 gives 27, zoom wide 0 gives 30, and zoom tele 0x1F keeps only F, giving 2F. Presets go out one
// lower and never below zero, so recall of 1, 0 and int min all give 00, store 10 gives 09 and
// clear 255 gives FE. Flicker takes the low byte, so 0x101 gives 01. Image style 9 clamps to 03
// and -4 to 00.
TEST(ViscaCommandPackets, AreExactToTheByte) {
  // In the pan-tilt drive the last two bytes are pan (01 left, 02 right) and tilt (01 up, 02
  // down), 03 meaning still; indexes 0 to 7 run up, down, left, right, then up-left, up-right,
  // down-left, down-right, and 8 or any unknown index stops both while keeping the speeds. Pan
  // speed is held to 1..24 and tilt to 1..23, so 0 and 24 give 01 and 17, and pan 99 gives 18.
  // Track speed full turns 9 into 05, 0 into 01 and 11 into 0A.
  const std::vector<Case> table = {
      Case{"focus near", [] { return text(build_visca_focus_near(5)); }, "81 01 04 08 35 FF"},
      Case{"focus far", [] { return text(build_visca_focus_far(7)); }, "81 01 04 08 27 FF"},
      Case{"focus stop", [] { return text(build_visca_focus_stop()); }, "81 01 04 08 00 FF"},
      Case{"zoom tele", [] { return text(build_visca_zoom_tele(3)); }, "81 01 04 07 23 FF"},
      Case{"zoom wide", [] { return text(build_visca_zoom_wide(0)); }, "81 01 04 07 30 FF"},
      Case{"zoom stop", [] { return text(build_visca_zoom_stop()); }, "81 01 04 07 00 FF"},
      Case{"drive speed keeps its nibble", [] { return text(build_visca_zoom_tele(0x1F)); },
          "81 01 04 07 2F FF"},
      Case{"recall preset 1", [] { return text(build_visca_preset_recall(1)); }, "81 01 04 3F 02 00 FF"},
      Case{"recall preset 0", [] { return text(build_visca_preset_recall(0)); }, "81 01 04 3F 02 00 FF"},
      Case{"recall lowest preset", [] { return text(build_visca_preset_recall(kMin)); },
          "81 01 04 3F 02 00 FF"},
      Case{"store preset 10", [] { return text(build_visca_preset_store(10)); }, "81 01 04 3F 01 09 FF"},
      Case{"clear preset 255", [] { return text(build_visca_preset_clear(255)); }, "81 01 04 3F 00 FE FF"},
      Case{"exposure manual", [] { return text(build_visca_exposure_mode(true)); }, "81 01 04 39 03 FF"},
      Case{"exposure auto", [] { return text(build_visca_exposure_mode(false)); }, "81 01 04 39 00 FF"},
      Case{"backlight on", [] { return text(build_visca_backlight(true)); }, "81 01 04 33 02 FF"},
      Case{"backlight off", [] { return text(build_visca_backlight(false)); }, "81 01 04 33 03 FF"},
      Case{"flicker", [] { return text(build_visca_flicker(2)); }, "81 01 04 23 02 FF"},
      Case{"flicker low bits", [] { return text(build_visca_flicker(0x101)); }, "81 01 04 23 01 FF"},
      Case{"flicker kato", [] { return text(build_visca_flicker_kato(1)); }, "81 01 04 32 01 FF"},
      Case{"wb mode", [] { return text(build_visca_wb_mode(5)); }, "81 01 04 35 05 FF"},
      Case{"one-push wb", [] { return text(build_visca_one_push_wb()); }, "81 01 04 10 05 FF"},
      Case{"one-push af", [] { return text(build_visca_one_push_af()); }, "81 01 04 18 01 FF"},
      Case{"image style clamped", [] { return text(build_visca_image_style(9)); }, "81 01 04 40 03 FF"},
      Case{"image style low", [] { return text(build_visca_image_style(-4)); }, "81 01 04 40 00 FF"},
      Case{"orientation flipped", [] { return text(build_visca_orientation(7)); }, "81 01 04 67 01 FF"},
      Case{"orientation normal", [] { return text(build_visca_orientation(-1)); }, "81 01 04 67 00 FF"},
      Case{"record start", [] { return text(build_visca_record(1)); }, "81 01 04 66 01 FF"},
      Case{"record stop", [] { return text(build_visca_record(0)); }, "81 01 04 66 00 FF"},
      Case{"home", [] { return text(build_visca_home()); }, "81 01 06 04 FF"},
      Case{"gain up", [] { return text(build_visca_gain_step(true)); }, "81 01 04 0C 02 FF"},
      Case{"gain down", [] { return text(build_visca_gain_step(false)); }, "81 01 04 0C 03 FF"},
      Case{"shutter code up", [] { return text(build_visca_shutter_step(true)); }, "81 01 04 0A 03 FF"},
      Case{"shutter code down", [] { return text(build_visca_shutter_step(false)); }, "81 01 04 0A 02 FF"},
      Case{"tracking on", [] { return text(build_visca_tracking_switch(true)); }, "81 01 8E 00 02 FF"},
      Case{"tracking off", [] { return text(build_visca_tracking_switch(false)); }, "81 01 8E 00 03 FF"},
      Case{"tracking kato on", [] { return text(build_visca_tracking_switch_kato(true)); },
          "81 01 7E 04 3A 02 FF"},
      Case{"tracking kato off", [] { return text(build_visca_tracking_switch_kato(false)); },
          "81 01 7E 04 3A 03 FF"},
      Case{"track mode", [] { return text(build_visca_track_mode(kMax)); }, "81 01 8E 01 03 FF"},
      Case{"track mode switch", [] { return text(build_visca_track_mode_switch(2)); }, "81 01 8E 01 01 FF"},
      Case{"track mode switch off", [] { return text(build_visca_track_mode_switch(0)); }, "81 01 8E 01 00 FF"},
      Case{"track speed", [] { return text(build_visca_track_speed(5)); }, "81 01 8E 02 02 FF"},
      Case{"track speed full", [] { return text(build_visca_track_speed_full(3, true, 5, false, 10)); },
          "81 01 8E 02 03 01 05 00 0A FF"},
      Case{"track speed full clamps", [] { return text(build_visca_track_speed_full(9, false, 0, true, 11)); },
          "81 01 8E 02 05 00 01 01 0A FF"},
      Case{"auto zoom", [] { return text(build_visca_auto_zoom(8)); }, "81 01 8E 03 07 FF"},
      Case{"only me", [] { return text(build_visca_only_me(1)); }, "81 01 8E 04 01 FF"},
      Case{"drive up 12/10", [] { return text(build_visca_pan_tilt_drive(0, 12, 10)); },
          "81 01 06 01 0C 0A 03 01 FF"},
      Case{"drive down", [] { return text(build_visca_pan_tilt_drive(1, 1, 1)); }, "81 01 06 01 01 01 03 02 FF"},
      Case{"drive left", [] { return text(build_visca_pan_tilt_drive(2, 1, 1)); }, "81 01 06 01 01 01 01 03 FF"},
      Case{"drive right", [] { return text(build_visca_pan_tilt_drive(3, 1, 1)); }, "81 01 06 01 01 01 02 03 FF"},
      Case{"drive up-left", [] { return text(build_visca_pan_tilt_drive(4, 1, 1)); },
          "81 01 06 01 01 01 01 01 FF"},
      Case{"drive up-right", [] { return text(build_visca_pan_tilt_drive(5, 1, 1)); },
          "81 01 06 01 01 01 02 01 FF"},
      Case{"drive down-left", [] { return text(build_visca_pan_tilt_drive(6, 1, 1)); },
          "81 01 06 01 01 01 01 02 FF"},
      Case{"drive down-right", [] { return text(build_visca_pan_tilt_drive(7, 1, 1)); },
          "81 01 06 01 01 01 02 02 FF"},
      Case{"drive stop keeps speeds", [] { return text(build_visca_pan_tilt_drive(8, 5, 6)); },
          "81 01 06 01 05 06 03 03 FF"},
      Case{"drive unknown index stops", [] { return text(build_visca_pan_tilt_drive(-1, 5, 6)); },
          "81 01 06 01 05 06 03 03 FF"},
      Case{"drive speeds clamp", [] { return text(build_visca_pan_tilt_drive(0, 0, 24)); },
          "81 01 06 01 01 17 03 01 FF"},
      Case{"drive pan limit 24", [] { return text(build_visca_pan_tilt_drive(0, 99, 99)); },
          "81 01 06 01 18 17 03 01 FF"},
      Case{"direct low 8 bits", [] { return text(build_visca_direct(0x4D, 0x1AB)); },
          "81 01 04 4D 00 00 0A 0B FF"},
      Case{"brightness", [] { return text(build_visca_brightness(50)); }, "81 01 04 4D 00 00 03 02 FF"},
      Case{"contrast", [] { return text(build_visca_contrast(255)); }, "81 01 04 A2 00 00 0F 0F FF"},
      Case{"saturation", [] { return text(build_visca_saturation(1)); }, "81 01 04 A3 00 00 00 01 FF"},
      Case{"sharpness kato", [] { return text(build_visca_sharpness(16)); }, "81 01 04 42 00 00 01 00 FF"},
      Case{"sharpness", [] { return text(build_visca_sharpness_alt(16)); }, "81 01 04 A4 00 00 01 00 FF"},
      Case{"hue", [] { return text(build_visca_hue(-1)); }, "81 01 04 A5 00 00 0F 0F FF"},
      Case{"iris", [] { return text(build_visca_iris(13)); }, "81 01 04 4B 00 00 00 0D FF"},
      Case{"shutter", [] { return text(build_visca_shutter(30)); }, "81 01 04 4A 00 00 01 0E FF"},
      Case{"exposure compensation", [] { return text(build_visca_exposure_compensation(18)); },
          "81 01 04 4E 00 00 01 02 FF"},
      Case{"red gain", [] { return text(build_visca_red_gain(128)); }, "81 01 04 43 00 00 08 00 FF"},
      Case{"blue gain", [] { return text(build_visca_blue_gain(129)); }, "81 01 04 44 00 00 08 01 FF"},
      Case{"colour temperature", [] { return text(build_visca_color_temperature(5600)); },
          "81 01 04 20 01 05 0E 00 FF"},
      Case{"colour temperature low 16 bits", [] { return text(build_visca_color_temperature(0x1ABCD)); },
          "81 01 04 20 0A 0B 0C 0D FF"},
      Case{"zoom ratio", [] { return text(build_visca_zoom_ratio(2.5)); }, "81 01 04 47 00 00 0F 0A FF"},
      Case{"zoom ratio fine", [] { return text(build_visca_zoom_ratio_fine(2.5)); },
          "81 01 04 47 00 09 0C 04 FF"},
      Case{"zoom ratio fine low 16 bits", [] { return text(build_visca_zoom_ratio_fine(70.0)); },
          "81 01 04 47 01 01 07 00 FF"},
      Case{"zoom ratio rounds half away", [] { return text(build_visca_zoom_ratio(0.125)); },
          "81 01 04 47 00 00 00 0D FF"},
      Case{"zoom ratio negative half", [] { return text(build_visca_zoom_ratio(-0.125)); },
          "81 01 04 47 0F 0F 0F 03 FF"},
      Case{"zoom ratio NaN", [] { return text(build_visca_zoom_ratio(std::nan(""))); },
          "81 01 04 47 00 00 00 00 FF"},
      Case{"zoom ratio saturates", [] { return text(build_visca_zoom_ratio(1e300)); },
          "81 01 04 47 0F 0F 0F 0F FF"},
      Case{"zoom ratio negative saturates", [] { return text(build_visca_zoom_ratio(-1e300)); },
          "81 01 04 47 00 00 00 00 FF"},
  };
  // Four-byte values send the low byte as two nibbles after two zero bytes: brightness 50 (0x32)
  // gives 00 00 03 02, hue -1 gives 0F 0F and direct 0x1AB gives 0A 0B. Colour temperature sends
  // the low 16 bits, 5600 (0x15E0) giving 01 05 0E 00. Zoom ratio is scaled by 100 and fine zoom
  // by 1000, rounding half away from zero: 2.5 gives 250, 0.125 gives 13, -0.125 gives -13 sent as
  // FFF3, and fine 70.0 gives 70000 cut to 1170. NaN gives 0, 1e300 gives FFFF and -1e300 gives
  // 0000.
  for (const Case& c : table) EXPECT_EQ(c.build(), c.expected) << c.what;
}

// A byte FF inside a packet would end it early at the camera, and the other
// bytes above 7F read as headers: every builder that writes a value unchanged
// refuses such a value and makes no packet.
TEST(ViscaCommandPackets, ValuesThatWouldCarryFFAreRefused) {
  // Each value here would put a byte outside 00..7F, or is a preset above 255; only a failed
  // Result passes.
  const std::vector<std::pair<const char*, core::Result<ViscaPacket>>> refused = {
      {"preset 256", build_visca_preset_recall(256)},
      {"preset 300", build_visca_preset_recall(300)},
      {"preset store", build_visca_preset_store(kMax)},
      {"preset clear", build_visca_preset_clear(1000)},
      {"flicker", build_visca_flicker(255)},
      {"flicker -1", build_visca_flicker(-1)},
      {"flicker kato", build_visca_flicker_kato(0x1FF)},
      {"wb mode", build_visca_wb_mode(255)},
      {"record", build_visca_record(-1)},
      {"only me", build_visca_only_me(255)},
      {"wb mode 80", build_visca_wb_mode(0x80)},
      {"record FE", build_visca_record(0xFE)},
  };
  for (const auto& [what, result] : refused) {
    // If a builder did make a packet, the message shows its bytes.
    ASSERT_FALSE(result.has_value()) << what << " gave " << text(result);
  }
  // The wording is pinned: presets name the 1 to 255 range, other values the 00..7F byte range.
  EXPECT_EQ(build_visca_preset_recall(300).error(),
            "Preset 300 is out of range for a VISCA camera. Choose a preset from 1 to 255.");
  EXPECT_EQ(build_visca_wb_mode(255).error(),
            "Cannot send white-balance mode 255 to a VISCA camera: its byte must lie in 00..7F.");
  EXPECT_EQ(build_visca_flicker(-1).error(),
            "Cannot send flicker value -1 to a VISCA camera: its byte must lie in 00..7F.");
  // 0x7F, the top of the allowed range, still builds.
  EXPECT_EQ(text(build_visca_only_me(0x7F)), "81 01 8E 04 7F FF");
}

// from_bytes accepts raw bytes only if they number 3 to 16, end with FF and hold no other FF, with
// a separate message for each failure.
TEST(ViscaPacket, HoldsFFOnlyAsItsTerminator) {
  EXPECT_TRUE(ViscaPacket::from_bytes(hex_bytes("81 01 04 07 00 FF")));
  EXPECT_EQ(ViscaPacket::from_bytes(hex_bytes("81 01 04 3F 02 FF FF")).error(),
            "A VISCA packet may hold the byte FF only at its end");
  EXPECT_EQ(ViscaPacket::from_bytes(hex_bytes("81 01 04 07 00")).error(), "A VISCA packet must end with FF");
  EXPECT_EQ(ViscaPacket::from_bytes(hex_bytes("81 FF")).error(), "A VISCA packet holds 3 to 16 bytes");
  EXPECT_FALSE(ViscaPacket::from_bytes(std::vector<std::uint8_t>(17, 0x01)));
}

TEST(ViscaPacket, KnowsInquiriesFromCommands) {
  // 81 09 04 39 FF counts as an inquiry, while the home command, 81 01 06 04 FF, does not.
  EXPECT_TRUE(ViscaPacket::from_bytes(hex_bytes("81 09 04 39 FF"))->is_inquiry());
  EXPECT_FALSE(build_visca_home().is_inquiry());
}

}  // namespace
}  // namespace tavrin::transport
