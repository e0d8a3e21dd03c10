// Placeholder entry until the desktop shell arrives: starts and stops the runtime.
#include <cstdio>

int main() {
  std::puts("Tavrin: PTZ shading control (shell not built yet)");
  return 0;
}
