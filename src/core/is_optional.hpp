// Whether a type is a std::optional.
#pragma once
#include <optional>
#include <type_traits>

namespace tavrin::core {

template <typename T>
struct is_optional : std::false_type {};
template <typename T>
struct is_optional<std::optional<T>> : std::true_type {};

}  // namespace tavrin::core
