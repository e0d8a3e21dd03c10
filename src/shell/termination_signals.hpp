// The system's request to end the program (SIGTERM, SIGINT, as at logout)
// ends the event loop like the last window closing, with exit code 0, so that
// the exit handling runs and the web profile writes its storage out.
#pragma once

namespace tavrin::shell {

// Call once on the main thread after the application object exists.
void quit_on_termination_signals();

}  // namespace tavrin::shell
