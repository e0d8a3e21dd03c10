// The random pick of select_ready.
#include "core/select_ready.hpp"

#include <random>

namespace tavrin::core::detail {

std::size_t random_below(std::size_t bound) {
  thread_local std::minstd_rand engine{std::random_device{}()};
  return std::uniform_int_distribution<std::size_t>(0, bound - 1)(engine);
}

}  // namespace tavrin::core::detail
