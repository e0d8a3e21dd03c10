/*
 * Tests the builders and readers for AW camera commands. Each builder returns command text with
 * its value clamped and formatted, aw_cgi_for picks which CGI a command is sent to, and the reader
 * helpers pull a value out of an answer. The commands helper checks each poll query's stored CGI
 * against aw_cgi_for while collecting the texts, so a query list that disagrees with the routing
 * rule fails. The colour-temperature and legacy-shutter tests cover lookups by index and by
 * nearest or neighbouring entry.
 */
#include "transport/aw/aw_answer.hpp"
#include "transport/aw/aw_color_temperature.hpp"
#include "transport/aw/aw_commands.hpp"
#include "transport/aw/aw_legacy_shutter.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavrin::transport {
namespace {

// Hex fields keep a fixed minimum width per command: shutter 1, gain and saturation 2, pedestal,
// colour temperature and gains 3. Pedestal clamps to ±150 around 0x800, so -500 becomes -150 and
// 0x800 - 150 = 0x76A. The legacy form adds 150 instead, so 37 gives 187 = 0x0BB.
TEST(AwCommands, WrittenForms) {
  struct Case {
    std::string built;
    std::string expected;
  };
  // Drive speeds are written as 50 plus the speed, held to 01..99, so tilt -5 gives 45 and pan -80
  // gives 01. Iris clamps to 0..0xFFF. Presets are 1-based and written as index minus one within
  // 00..99, with 0 and INT32_MIN both giving 00 without overflow.
  const std::vector<Case> cases = {
      {aw_exposure_auto_command(true), "ORS:1"},
      {aw_exposure_auto_command(false), "ORS:0"},
      {aw_backlight_command(true), "OSE:73:1"},
      {aw_shutter_step_command(2), "OSH:2"},
      {aw_shutter_step_command(0x1F), "OSH:1F"},
      {aw_gain_command(0x0A), "OGU:0A"},
      {aw_gain_command(0x80), "OGU:80"},
      {aw_white_balance_command(3), "OAW:3"},
      {aw_pedestal_command(0, false), "OSJ:0F:800"},
      {aw_pedestal_command(-500, false), "OSJ:0F:76A"},
      {aw_pedestal_command(0, true), "OTP:096"},
      {aw_pedestal_command(37, true), "OTP:0BB"},
      {aw_saturation_command(0x5), "OSD:B0:05"},
      {aw_color_temperature_command(92), "OSD:B1:05C"},
      {aw_red_gain_command(0x800, false), "OSG:39:800"},
      {aw_red_gain_command(0x96, true), "ORI:096"},
      {aw_blue_gain_command(0x900, false), "OSG:3A:900"},
      {aw_blue_gain_command(0, true), "OBI:000"},
      {aw_ai_tracking_command(false), "OSL:B6:0"},
      {aw_iris_command(0x555), "AXI555"},
      {aw_iris_command(-1), "AXI000"},
      {aw_iris_command(5000), "AXIFFF"},
      {aw_zoom_drive_command(0), "Z50"},
      {aw_zoom_drive_command(49), "Z99"},
      {aw_focus_drive_command(-49), "F01"},
      {aw_pan_drive_command(-80), "P01"},
      {aw_tilt_drive_command(80), "T99"},
      {aw_tilt_drive_command(-5), "T45"},
      {aw_recall_preset_command(1), "R00"},
      {aw_recall_preset_command(12), "R11"},
      {aw_recall_preset_command(0), "R00"},
      {aw_recall_preset_command(-2147483647 - 1), "R00"},
      {aw_store_preset_command(100), "M99"},
      {aw_store_preset_command(250), "M99"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.built, c.expected);
}

// Routing looks only at the first character and is case-sensitive. An upper-case O or Q, even
// alone, goes to the camera CGI, while lower-case "oSH" and the empty string go to PTZ.
TEST(AwCommands, OAndQGoToTheCameraProgramEverythingElseToPtz) {
  for (std::string_view command : {"ORS:1", "OSJ:05:01", "OWS", "OSE:69:1", "QSH", "QSG:39", "O"}) {
    EXPECT_EQ(aw_cgi_for(command), AwCgi::Camera) << command;
  }
  for (std::string_view command : {"AXI800", "Z50", "F40", "F60", "F50", "P25", "T75", "APC80008000", "R00", "M05",
                                   "GZ", "GF", "GI", "", "oSH"}) {
    EXPECT_EQ(aw_cgi_for(command), AwCgi::Ptz) << command;
  }
  EXPECT_EQ(aw_cgi_name(AwCgi::Camera), "aw_cam");
  EXPECT_EQ(aw_cgi_name(AwCgi::Ptz), "aw_ptz");
}

// Returns each query's command text in order, and fails the test for any query whose cgi disagrees
// with aw_cgi_for.
std::vector<std::string> commands(std::span<const AwQuery> queries) {
  std::vector<std::string> out;
  for (const auto& query : queries) {
    EXPECT_EQ(query.cgi, aw_cgi_for(query.command)) << query.command;
    out.emplace_back(query.command);
  }
  return out;
}

// The legacy and current lists differ in their camera queries, but both end with the GZ, GF and GI
// position reads, which route to PTZ.
TEST(AwCommands, PassQueriesOfLegacyAndCurrentCameras) {
  EXPECT_EQ(commands(aw_pass_queries(true)),
            (std::vector<std::string>{"QAF", "QGU", "QSH", "QSA:87", "QSD:B0", "QSD:B1", "QAW", "QRI", "QBI", "QTP",
                                      "GZ", "GF", "GI"}));
  EXPECT_EQ(commands(aw_pass_queries(false)),
            (std::vector<std::string>{"QAF", "QGU", "QSJ:06", "QAW", "QSG:39", "QSG:3A", "QSJ:0F", "QSE:73",
                                      "QSL:B6", "GZ", "GF", "GI"}));
}

// With no colon, leading lower-case letters are dropped as the name, so "gz555" gives "555".
// Upper-case text stays whole, and a trailing colon gives an empty value.
TEST(AwAnswer, ValueAfterTheLastColonOrTheLowerCaseName) {
  const std::vector<std::pair<std::string_view, std::string_view>> cases = {
      {"OSD:B0:80", "80"}, {"OSJ:06:3C", "3C"}, {"OSG:39:800", "800"}, {"OGU:14", "14"}, {"gz555", "555"},
      {"giFFF0", "FFF0"},  {"p1", "1"},         {"1", "1"},            {"OSH:", ""},      {"", ""},
      {"ABC", "ABC"},
  };
  for (const auto& [answer, value] : cases) EXPECT_EQ(strip_aw_reply_prefix(answer), value) << answer;
}

// Decimals take an optional sign but no whitespace and must fit int32, so 2147483648 fails. Hex
// allows surrounding whitespace and a minus sign but no 0x prefix, and 80000000 fails because it
// is above INT32_MAX.
TEST(AwAnswer, NumbersReadWholeOrNotAtAll) {
  EXPECT_EQ(read_aw_decimal("1"), 1);
  EXPECT_EQ(read_aw_decimal("-12"), -12);
  EXPECT_EQ(read_aw_decimal("+7"), 7);
  EXPECT_EQ(read_aw_decimal(" 1"), std::nullopt);
  EXPECT_EQ(read_aw_decimal("1x"), std::nullopt);
  EXPECT_EQ(read_aw_decimal(""), std::nullopt);
  EXPECT_EQ(read_aw_decimal("+-1"), std::nullopt);
  EXPECT_EQ(read_aw_decimal("2147483648"), std::nullopt);
  EXPECT_EQ(read_aw_hex(" ff \n"), 0xFF);
  EXPECT_EQ(read_aw_hex("800"), 0x800);
  EXPECT_EQ(read_aw_hex("-10"), -16);
  EXPECT_EQ(read_aw_hex("7FFFFFFF"), 0x7FFFFFFF);
  EXPECT_EQ(read_aw_hex("80000000"), std::nullopt);
  EXPECT_EQ(read_aw_hex("0x10"), std::nullopt);
  EXPECT_EQ(read_aw_hex("G"), std::nullopt);
}

// Indices run from 0 to 120. Since 5675 is a tie between index 92 (5600) and index 93, entry 93
// sits at 5750. The int32 extremes clamp to the two ends without overflow.
TEST(AwColorTemperature, TableAndNearestEntry) {
  EXPECT_EQ(aw_color_temperature_kelvin(0), 2000);
  EXPECT_EQ(aw_color_temperature_kelvin(92), 5600);
  EXPECT_EQ(aw_color_temperature_kelvin(120), 15000);
  EXPECT_EQ(aw_color_temperature_kelvin(121), std::nullopt);
  EXPECT_EQ(aw_color_temperature_kelvin(-1), std::nullopt);
  EXPECT_EQ(nearest_aw_color_temperature_index(5649), 92u);
  EXPECT_EQ(nearest_aw_color_temperature_index(5675), 92u) << "a tie goes to the lower index";
  EXPECT_EQ(nearest_aw_color_temperature_index(5676), 93u);
  EXPECT_EQ(nearest_aw_color_temperature_index(-2147483647 - 1), 0u);
  EXPECT_EQ(nearest_aw_color_temperature_index(2147483647), 120u);
}

TEST(AwLegacyShutter, StepsThroughTheTableOfTheMode) {
  struct Case {
    std::uint32_t mode, step;
    bool up;
    std::uint32_t next;
  };
  const std::vector<Case> cases = {
      {7, 3, true, 2},    {7, 3, false, 2},  // not in table B: position 1 either way
      {0, 10, true, 10},  {0, 0, false, 0},  // the ends of table C stay
      {2, 2, true, 3},    {5, 3, false, 2},   {21, 10, false, 9},  // table A
      {22, 2, true, 4},   {10, 4, false, 2},                      // table B
      {1, 0, true, 3},    {23, 3, false, 0},  {6, 9, true, 10},   // table C
  };
  // Each case gives mode, current step and direction, and next is the step one position along in
  // the table that mode selects.
  for (const auto& c : cases) {
    EXPECT_EQ(next_aw_legacy_shutter_step(c.mode, c.step, c.up), c.next)
        << "mode " << c.mode << " step " << c.step << (c.up ? " up" : " down");
  }
}

}  // namespace
}  // namespace tavrin::transport
