// Writing show files: every object's keys sorted by their UTF-8 bytes, at
// every level and for the preset numbers too; absent entries left out; two
// spaces of indentation; no byte-order mark and no line break at the end.
#pragma once
#include "desk/show_file.hpp"

#include <nlohmann/json.hpp>
#include <string>

namespace tavrin::desk {

// The show as a JSON tree (nlohmann::json keeps its keys sorted).
nlohmann::json to_json(const ShowFile& show);
nlohmann::json to_json(const ShowChannel& channel);
nlohmann::ordered_json to_json(const ShowTally& tally);
nlohmann::ordered_json to_json(const ShowSpeeds& speeds);

// The text of the show file.
std::string serialize_show_file(const ShowFile& show);

}  // namespace tavrin::desk
