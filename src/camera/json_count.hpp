// Reading the camera's counts from its JSON replies and messages.
#pragma once
#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <string_view>

namespace tavrin::camera {

// The value of `key` in `object` when it is a non-negative integer; 0 when
// `object` is not an object, the key is missing, or its value is negative,
// has a fraction part or is of another type.
std::uint64_t json_count(const nlohmann::json& object, std::string_view key);

}  // namespace tavrin::camera
