// Runs one function to its end on a thread of its own with a given stack size.
#pragma once
#include "core/result.hpp"

#include <cstddef>
#include <functional>

namespace tavrin::shell {

// Fails with the system's error text when the thread cannot be created.
core::Result<void> run_on_thread(std::size_t stack_bytes, std::function<void()> work);

}  // namespace tavrin::shell
