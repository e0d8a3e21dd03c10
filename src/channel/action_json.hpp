// The JSON forms of an action.
//
// Read: an object {"type": name, "value": v}, the two keys in either order,
// other keys skipped; "value" may be left out or null for the types without
// a value. Also the pair [name, v], and the name as {"name": null} in place of
// a string. Drive values are records, as objects (other keys skipped) or as
// arrays of their fields in order. Integers must fit 32 bits; ranges are not
// checked here.
//
// Written: {"type": name} for the types without a value, else
// {"type": name, "value": v}, drive values as objects.
#pragma once
#include "channel/action.hpp"
#include "core/json_reader.hpp"

#include <nlohmann/json_fwd.hpp>

namespace tavrin::channel {

core::Result<void> read_json(core::JsonReader& in, Action& out);

nlohmann::ordered_json to_json(const Action& action);

}  // namespace tavrin::channel
