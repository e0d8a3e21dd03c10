// The real shell with a stand-in core, for end-to-end tests of the page bridge:
// its commands answer from the main thread or from other threads, emit events
// from other threads and open and close windows; a later launch's show comes
// back as the event "opened-show", and the exit handling says that it ran.
#include "shell/app_window.hpp"
#include "shell/qt_shell.hpp"
#include "shell/run_application.hpp"

#include <chrono>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <thread>

using namespace tavrin;

namespace {

shell::QtShell* the_shell = nullptr;

// Runs `work` on a thread of its own, as the core's runtime would.
void elsewhere(std::function<void()> work) {
  std::thread([work = std::move(work)] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    work();
  }).detach();
}

bool handle(app::Invocation call) {
  const auto& args = call.args;
  if (call.command == "echo") {
    call.reply(args.dump());
  } else if (call.command == "echo_later") {
    elsewhere([call] { call.reply(call.args.dump()); });
  } else if (call.command == "fail_later") {
    elsewhere([call] { call.reply(core::fail(call.args.value("text", std::string()))); });
  } else if (call.command == "emit") {
    elsewhere([call] {
      the_shell->emit(call.args.at("event").get<std::string>(), call.args.at("payload"));
      call.reply("null");
    });
  } else if (call.command == "open_window") {
    the_shell->open_window({
        .label = QString::fromStdString(args.at("label").get<std::string>()),
        .fragment = QString::fromStdString(args.value("fragment", std::string())),
        .title = QString::fromStdString(args.value("title", std::string("Window"))),
        .size = {640, 640},
        .minimum_size = {560, 520},
    });
    call.reply("null");
  } else if (call.command == "close_window") {
    if (auto* window = the_shell->find_window(QString::fromStdString(args.at("label").get<std::string>())))
      window->close();
    call.reply("null");
  } else {
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  return shell::run_application(argc, argv, {
      .invoke_handler = handle,
      .setup = [](app::Shell& shell) -> core::Result<void> {
        the_shell = &dynamic_cast<shell::QtShell&>(shell);
        return the_shell->install_menu();
      },
      .hooks = {
          // A later launch's show reaches the page as "opened-show".
          .open_show = [](std::string path) { the_shell->emit("opened-show", nlohmann::ordered_json(path)); },
          .on_exit = [] { std::fprintf(stderr, "exit handling ran\n"); },
      },
  });
}
