// The argument vector execvp takes, made before a fork: in a child of a
// process with other threads, anything that allocates before the exec can
// wait forever on a lock another thread held at the fork.
#pragma once
#include <string>
#include <vector>

namespace tavrin::test {

// Points into `arguments`, which must outlive the exec.
inline std::vector<char*> exec_argv(std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  argv.reserve(arguments.size() + 1);
  for (auto& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  return argv;
}

}  // namespace tavrin::test
