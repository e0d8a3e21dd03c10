// Reading show files. The records follow the rules of the desk readers (exact
// keys, unknown keys skipped, repeated keys refused, the array form, strict
// integers, errors with line and column), except that a show's required keys
// are strict and null stands for an absent optional entry.
#pragma once
#include "core/json_reader.hpp"
#include "core/result.hpp"
#include "desk/show_file.hpp"

#include <string_view>

namespace tavrin::desk {

// One show document and then only white space. The caller has skipped any
// leading U+FEFF characters; the format number is not checked here.
core::Result<ShowFile> parse_show_file(std::string_view text);

core::Result<void> read_json(core::JsonReader& in, ShowFile& out);
core::Result<void> read_json(core::JsonReader& in, ShowChannel& out);
core::Result<void> read_json(core::JsonReader& in, ShowTally& out);
core::Result<void> read_json(core::JsonReader& in, ShowSpeeds& out);

}  // namespace tavrin::desk
