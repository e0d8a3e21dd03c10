// How NDI video starts its threads: the system's way, or a test's.
#pragma once
#include "core/result.hpp"
#include "platform/named_thread.hpp"

#include <functional>
#include <string>

namespace tavrin::ndi {

// Starts a named thread; the error is the system's text.
using ThreadStarter = std::function<core::Result<platform::NamedThread>(const std::string& name, std::function<void()>)>;

inline ThreadStarter system_thread_starter() {
  return [](const std::string& name, std::function<void()> body) { return platform::spawn_thread(name, 0, std::move(body)); };
}

}  // namespace tavrin::ndi
