#include "shell/run_application.hpp"

#include "context/identity.hpp"
#include "context/page_source.hpp"
#include "core/app_log.hpp"
#include "shell/app_window.hpp"
#include "shell/asset_scheme_handler.hpp"
#include "shell/dark_theme.hpp"
#include "shell/qt_shell.hpp"
#include "shell/scene_graph.hpp"
#include "shell/single_instance.hpp"
#include "shell/stack_thread.hpp"
#include "shell/termination_signals.hpp"

#include <QApplication>
#include <filesystem>
#include <optional>

namespace tavrin::shell {

namespace {

constexpr int start_failed = 101;
#ifdef NDEBUG
constexpr bool development_build = false;
#else
constexpr bool development_build = true;
#endif
constexpr std::size_t context_stack_bytes = 8 * 1024 * 1024;

app::HandOver this_launch(int argc, char** argv) {
  std::error_code error;
  app::HandOver launch{std::filesystem::current_path(error).string(), {}};
  for (int i = 0; i < argc; ++i) launch.arguments.emplace_back(argv[i]);
  return launch;
}
int fail_start(const std::string& line) {
  core::log_error(line);
  return start_failed;
}

}  // namespace

int run_application(int argc, char** argv, Application application) {
  // The web engine takes Chromium switches from the application's arguments:
  // hand it none, so that an argument can never open a debugging port or
  // change how pages run. The arguments stay with the application.
  int engine_argc = argc > 0 ? 1 : 0;
  AssetSchemeHandler::register_scheme();
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication qt_application(engine_argc, argv);
  QApplication::setApplicationName(QString::fromUtf8(context::product_name.data(), context::product_name.size()));
  QApplication::setApplicationVersion(
      QString::fromUtf8(context::product_version.data(), context::product_version.size()));
  apply_dark_theme(qt_application);

  // One instance per user: a later launch hands its working folder and
  // arguments to the running one and ends, with no window and no set-up.
  const app::HandOver launch = this_launch(argc, argv);
  auto instance = SingleInstance::claim(QString::fromUtf8(context::identifier.data(), context::identifier.size()),
                                        launch);
  if (instance.role == SingleInstance::Role::handed_over) return 0;
  if (instance.role == SingleInstance::Role::unreachable) return 1;
  choose_scene_graph();

  std::optional<core::Result<ApplicationContext>> built;
  auto thread = run_on_thread(context_stack_bytes, [&] {
    try {
      built = generate_application_context();
    } catch (const std::exception&) {
      // Out of memory: reported below like any other failure to build it.
    }
  });
  if (!thread) return fail_start("unable to create thread with 8MiB stack: " + thread.error());
  if (!built || !*built)
    return fail_start("the generated application context failed during its creation" +
                      (built ? ": " + built->error() : std::string()));

  const auto page_source = context::choose_page_source(launch.arguments, development_build);
  if (!page_source.log_line.empty()) core::log_info(page_source.log_line);
  QtShell shell(std::move(**built), page_source.source, std::move(application.invoke_handler),
                std::move(application.hooks));
  if (instance.instance)
    instance.instance->on_hand_over([&shell](app::HandOver message) { shell.handle_second_instance(message); });
  shell.open_main_window();
  if (auto ready = application.setup(shell); !ready) return fail_start("Failed to setup app: " + ready.error());
  quit_on_termination_signals();
  // The loop ends when an exit is asked for or the last window has closed.
  const int code = QApplication::exec();
  shell.run_exit_handling();
  return code;
}

}  // namespace tavrin::shell
