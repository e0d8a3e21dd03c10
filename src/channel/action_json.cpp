/*
 * Reads and writes actions as JSON through the streaming reader. read_json looks at the next
 * character: '[' takes the two-element pair form, and anything else takes the tagged object form.
 * Both forms name the type through the variant matcher built from the action table, then read the
 * value by that type's kind. The object form may meet "value" before "type", so it marks the
 * value's place, skips it, and reads it again from the mark once the type is known. to_json writes
 * the object form, leaving out "value" for std::monostate.
 */
#include "channel/action_json.hpp"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace tavrin::channel {
namespace {

using core::fail;
using core::JsonReader;
using core::required;
using core::Result;

// Used as the expected-shape text in map and list errors and in the pair length error.
constexpr std::string_view kActionExpected = "adjacently tagged enum Action";

// The type an action names, from the string or {"name": null} form.
Result<ActionType> match_action_variant(JsonReader& in) {
  // Built once, on the first call, from the action table in enum order, so the index read_variant
  // returns casts straight to ActionType.
  static const auto names = [] {
    std::array<std::string_view, kActionTypeCount> out{};
    for (std::size_t i = 0; i < kActionTypeCount; ++i) out[i] = action_types()[i].name;
    return out;
  }();
  auto index = in.read_variant("Action", names);
  if (!index) return fail(std::move(index.error()));
  return static_cast<ActionType>(*index);
}

enum class ActionKey { Type, Value, Other };

// Keys other than "type" and "value" are skipped, not rejected.
ActionKey match_action_tag_key(std::string_view key) {
  if (key == "type") return ActionKey::Type;
  if (key == "value") return ActionKey::Value;
  return ActionKey::Other;
}

// Wraps any scalar read into the variant; a failed read passes its error on.
template <typename T>
Result<ActionValue> as_value(Result<T> read) {
  if (!read) return fail(std::move(read.error()));
  return ActionValue(std::move(*read));
}

// Zoom and focus drives have the same fields, so one template reads both. The record text, such as
// "variant Action::ZoomDrive", names the type in errors.
template <typename Drive>
Result<ActionValue> read_speed_drive(JsonReader& in, std::string_view type_name) {
  Drive drive;
  const std::string record = "variant Action::" + std::string(type_name);
  if (auto read = in.read_record(record, {required("direction", drive.direction), required("speed", drive.speed)});
      !read)
    return fail(std::move(read.error()));
  return ActionValue(std::move(drive));
}

// The value of an action of `type`.
Result<ActionValue> deserialize_action_value(JsonReader& in, ActionType type) {
  const ActionTypeInfo& info = action_type_info(type);
  // The kind from the table decides which alternative is read; a type whose kind mismatches the
  // table would be read in the wrong shape.
  switch (info.value) {
    case ActionValueKind::None:
      // Types without a value read a unit and hold std::monostate.
      if (auto unit = in.read_unit("unit variant Action::" + std::string(info.type_name)); !unit)
        return fail(std::move(unit.error()));
      return ActionValue();
    case ActionValueKind::Bool: return as_value(in.read_bool());
    case ActionValueKind::Int: return as_value(in.read_i32());
    case ActionValueKind::Float: return as_value(in.read_f64());
    case ActionValueKind::Text: return as_value(in.read_string());
    case ActionValueKind::ZoomDrive: return read_speed_drive<ZoomDrive>(in, info.type_name);
    case ActionValueKind::FocusDrive: return read_speed_drive<FocusDrive>(in, info.type_name);
    case ActionValueKind::DrivePanTilt: {
      DrivePanTilt drive;
      const std::string record = "variant Action::" + std::string(info.type_name);
      if (auto read = in.read_record(record, {required("direction", drive.direction), required("pan", drive.pan),
                                              required("tilt", drive.tilt)});
          !read)
        return fail(std::move(read.error()));
      return ActionValue(std::move(drive));
    }
  }
  // Reached only for a kind outside the enumerators, and gives an empty value.
  return ActionValue();
}

// {"type": …, "value": …}. A value that comes before the type is skipped and
// read again once the type is known.
Result<void> deserialize_action_from_map(JsonReader& in, Action& out) {
  // value_before_type records where a value seen before the type sits. This lets the duplicate
  // check cover a value that was only marked as well as one already read.
  std::optional<ActionType> type;
  std::optional<ActionValue> value;
  std::optional<JsonReader::Mark> value_before_type;
  auto entries = in.read_map(
      [&](std::string key, JsonReader& entry) -> Result<void> {
        switch (match_action_tag_key(key)) {
          case ActionKey::Type: {
            // A second "type" key fails rather than overwriting the first.
            if (type) return fail(entry.error("duplicate field `type`"));
            auto read = match_action_variant(entry);
            if (!read) return fail(std::move(read.error()));
            type = *read;
            return {};
          }
          case ActionKey::Value: {
            // Both are checked, so a repeated "value" fails whether the first one was read or only
            // marked.
            if (value || value_before_type) return fail(entry.error("duplicate field `value`"));
            if (!type) {
              // The value cannot be decoded without its kind, so only its place is kept and it is
              // skipped for now.
              value_before_type = entry.mark();
              return entry.skip_value();
            }
            auto read = deserialize_action_value(entry, *type);
            if (!read) return fail(std::move(read.error()));
            value = std::move(*read);
            return {};
          }
          case ActionKey::Other:
            return entry.skip_value();
        }
        return {};
      },
      kActionExpected);
  if (!entries) return entries;
  // An object without "type" fails even when a value was seen.
  if (!type) return fail(in.error("missing field `type`"));
  if (value_before_type) {
    // Re-reads from the mark with a fresh reader. For example, {"value": 2, "type": "setIris"}
    // reads 2 as an integer here.
    JsonReader again = in.reader_at(*value_before_type);
    auto read = deserialize_action_value(again, *type);
    if (!read) return fail(std::move(read.error()));
    value = std::move(*read);
  }
  if (!value) {
    // Only None types may leave out the value. {"type": "home"} gets std::monostate, while
    // {"type": "setIris"} fails.
    if (action_type_info(*type).value != ActionValueKind::None) return fail(in.error("value is missing"));
    value.emplace();
  }
  out = Action{*type, std::move(*value)};
  return {};
}

// [name, value], exactly two elements.
Result<void> deserialize_action_from_pair(JsonReader& in, Action& out) {
  // Every element is counted, including extra ones that are skipped, so the length check can
  // report the real length.
  std::size_t count = 0;
  Action action;
  auto elements = in.read_list(
      [&](JsonReader& element) -> Result<void> {
        // Element 0 sets the type before element 1 reads the value by that type.
        switch (count++) {
          case 0: {
            auto read = match_action_variant(element);
            if (!read) return fail(std::move(read.error()));
            action.type = *read;
            return {};
          }
          case 1: {
            auto read = deserialize_action_value(element, action.type);
            if (!read) return fail(std::move(read.error()));
            action.value = std::move(*read);
            return {};
          }
          default:
            return element.skip_value();
        }
      },
      kActionExpected);
  if (!elements) return elements;
  // Even None types need both elements here. For example, ["home"] fails with "invalid length 1".
  if (count != 2)
    return fail(in.error("invalid length " + std::to_string(count) + ", expected " + std::string(kActionExpected) +
                         " with 2 elements"));
  out = std::move(action);
  return {};
}

}  // namespace

Result<void> read_json(JsonReader& in, Action& out) {
  // Only the next character is looked at; anything other than '[' goes to the map reader.
  if (in.peek() == '[') return deserialize_action_from_pair(in, out);
  return deserialize_action_from_map(in, out);
}

nlohmann::ordered_json to_json(const Action& action) {
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  // The JSON name from the table, such as "setIris".
  out["type"] = std::string(action_type_info(action.type).name);
  std::visit(
      [&out](const auto& value) {
        using T = std::decay_t<decltype(value)>;
        if constexpr (std::is_same_v<T, ZoomDrive> || std::is_same_v<T, FocusDrive>) {
          out["value"] = nlohmann::ordered_json{{"direction", value.direction}, {"speed", value.speed}};
        } else if constexpr (std::is_same_v<T, DrivePanTilt>) {
          out["value"] = nlohmann::ordered_json{{"direction", value.direction}, {"pan", value.pan}, {"tilt", value.tilt}};
        } else if constexpr (!std::is_same_v<T, std::monostate>) {
          // The remaining alternatives are bool, int32, double and string, and each is assigned
          // directly.
          out["value"] = value;
        }
      },
      action.value);
  return out;
}

}  // namespace tavrin::channel
