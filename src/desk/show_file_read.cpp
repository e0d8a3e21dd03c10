/*
 * Reads show files through the generic JSON record reader. Each show record is paired with its
 * field table and with the record name its errors carry.
 */
#include "desk/show_file_read.hpp"

#include "desk/show_file_fields.hpp"

namespace tavrin::desk {

using core::JsonReader;
using core::read_record;
using core::Result;

Result<ShowFile> parse_show_file(std::string_view text) { return core::read_json_text<ShowFile>(text); }

// Each overload builds the field table over `out`, so the reader fills the record in place.
Result<void> read_json(JsonReader& in, ShowFile& out) { return read_record(in, "ShowFile", json_fields(out)); }
Result<void> read_json(JsonReader& in, ShowChannel& out) { return read_record(in, "ShowChannel", json_fields(out)); }
Result<void> read_json(JsonReader& in, ShowTally& out) { return read_record(in, "ShowTally", json_fields(out)); }
Result<void> read_json(JsonReader& in, ShowSpeeds& out) { return read_record(in, "ShowSpeeds", json_fields(out)); }

}  // namespace tavrin::desk
