/*
 * Builds camcorder control texts of the form "$setting:operation": set with "=value", step with
 * "+1" or "-1", ask with "?" and toggle with "t". It also maps the desk's white-balance mode
 * numbers to the camera's words.
 */
#include "transport/hcrop/hcrop_commands.hpp"

#include <array>

namespace tavrin::transport {
namespace {

// The camcorder's white-balance modes by wbMode value.
constexpr std::array<std::string_view, 7> kWbModeWords = {"ATW",    "P5600K", "P3700K", "Preset",
                                                          "P3200K", "VAR",    "P6300K"};

// Joins "$", the setting word, ":" and the operation with no escaping, e.g. ("Irs", "=2000") gives
// "$Irs:=2000".
std::string control(std::string_view setting, std::string_view operation) {
  std::string command = "$";
  command.append(setting).append(":").append(operation);
  return command;
}

}  // namespace

std::string hcrop_set(std::string_view setting, std::int32_t value) {
  return control(setting, "=" + std::to_string(value));
}

std::string hcrop_set(std::string_view setting, std::string_view word) {
  return control(setting, "=" + std::string(word));
}

// Goes through the word overload, so hcrop_switch("AIrsSw", true) gives "$AIrsSw:=On".
std::string hcrop_switch(std::string_view setting, bool on) { return hcrop_set(setting, on ? "On" : "Off"); }

std::string hcrop_step(std::string_view setting, bool up) { return control(setting, up ? "+1" : "-1"); }

std::string hcrop_ask(std::string_view setting) { return control(setting, "?"); }

std::string hcrop_toggle(std::string_view setting) { return control(setting, "t"); }

std::optional<std::string_view> hcrop_wb_mode_word(std::int32_t mode) {
  // Modes 0..6 index the table directly; e.g. 5 gives "VAR", while -1 and 7 give nothing.
  if (mode < 0 || mode >= static_cast<std::int32_t>(kWbModeWords.size())) return std::nullopt;
  return kWbModeWords[static_cast<std::size_t>(mode)];
}

}  // namespace tavrin::transport
