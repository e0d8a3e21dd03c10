// The process entry: runs the desktop application.
#include "shell/run_application.hpp"

int main(int argc, char** argv) {
  using namespace tavrin;
  return shell::run_application(argc, argv, {
      // Stand-in until the command dispatcher arrives: no command exists yet.
      .invoke_handler = [](app::Invocation) { return false; },
      // Stand-in until start-up set-up arrives: the menu is all there is.
      .setup = [](app::Shell& shell) { return static_cast<shell::QtShell&>(shell).install_menu(); },
      // Until show opening and the recorder arrive, a later launch's show is
      // not opened and the exit stops nothing.
      .hooks = {},
  });
}
