// The names of this process's threads, as the system shows them.
#pragma once
#include "support/text_files.hpp"

#include <cstddef>
#include <exception>
#include <filesystem>
#include <string>
#include <string_view>

namespace tavrin::test {

// How many threads of this process have a name for which `matches` holds.
template <class Match>
std::size_t threads_where(Match matches) {
  std::size_t count = 0;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    try {
      std::string name = read_text_file(task.path() / "comm");
      if (name.ends_with('\n')) name.pop_back();
      if (matches(name)) ++count;
    } catch (const std::exception&) {
      // The thread ended while the folder was read.
    }
  }
  return count;
}

// How many threads of this process have a name starting with `prefix`.
inline std::size_t threads_named(std::string_view prefix) {
  return threads_where([prefix](const std::string& name) { return name.starts_with(prefix); });
}

// How many threads of this process are named exactly `name`.
inline std::size_t threads_named_exactly(std::string_view name) {
  return threads_where([name](const std::string& shown) { return shown == name; });
}

}  // namespace tavrin::test
