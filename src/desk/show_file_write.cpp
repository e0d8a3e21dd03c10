#include "desk/show_file_write.hpp"

#include "core/json_writer.hpp"
#include "desk/desk_json_write.hpp"
#include "desk/enum_names.hpp"
#include "desk/show_file_fields.hpp"

namespace tavrin::desk {

using core::write_record;

// The show file's keys are sorted: its records are written in the sorted-key form.
nlohmann::json to_json(const ShowFile& show) { return nlohmann::json(write_record(json_fields(show))); }
nlohmann::json to_json(const ShowChannel& channel) { return nlohmann::json(write_record(json_fields(channel))); }
core::JsonTree to_json(const ShowTally& tally) { return write_record(json_fields(tally)); }
core::JsonTree to_json(const ShowSpeeds& speeds) { return write_record(json_fields(speeds)); }

std::string serialize_show_file(const ShowFile& show) { return core::write_json_pretty(to_json(show)); }

}  // namespace tavrin::desk
