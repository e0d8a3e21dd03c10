// The names of this process's threads, as the system shows them.
#pragma once
#include "support/text_files.hpp"

#include <cstddef>
#include <exception>
#include <filesystem>
#include <string_view>

namespace tavrin::test {

// How many threads of this process have a name starting with `prefix`.
inline std::size_t threads_named(std::string_view prefix) {
  std::size_t count = 0;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    try {
      if (read_text_file(task.path() / "comm").starts_with(prefix)) ++count;
    } catch (const std::exception&) {
      // The thread ended while the folder was read.
    }
  }
  return count;
}

}  // namespace tavrin::test
