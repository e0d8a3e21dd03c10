// The process entry: runs the desktop application.
#include "shell/run_application.hpp"

int main(int argc, char** argv) {
  using namespace tavrin;
  return shell::run_application(argc, argv, {
      // Stand-in until the command dispatcher arrives: no command exists yet.
      .invoke_handler = [](app::Invocation) { return false; },
      .setup = [](app::Shell&) -> core::Result<void> { return {}; },
  });
}
