// The result of an operation that can fail with a plain-English text.
#pragma once
#include <expected>
#include <string>

namespace tavrin::core {

template <typename T>
using Result = std::expected<T, std::string>;

// The failed side of a Result, for `return fail("...")`.
inline std::unexpected<std::string> fail(std::string text) {
  return std::unexpected<std::string>(std::move(text));
}

}  // namespace tavrin::core
