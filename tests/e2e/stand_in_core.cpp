// The real shell with a stand-in core, for end-to-end tests of the page bridge:
// its commands answer from the main thread or from other threads, emit events
// from other threads and open and close windows; a later launch's show comes
// back as the event "opened-show", and the exit handling says that it ran.
// It also sends binary messages to a page channel: patterned ones, or the
// bytes a test gives.
// A test may script answers to the real core's commands and read their calls.
#include "core/page_channel.hpp"
#include "shell/app_window.hpp"
#include "shell/qt_shell.hpp"
#include "shell/run_application.hpp"

#include <QApplication>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <deque>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

using namespace tavrin;

namespace {

shell::QtShell* the_shell = nullptr;

// The threads `elsewhere` started; the exit handling joins them while the
// shell they call still exists.
std::mutex workers_mutex;
std::vector<std::thread> workers;

// Runs `work` on a thread of its own, as the core's runtime would.
void elsewhere(std::function<void()> work, std::chrono::milliseconds delay = std::chrono::milliseconds(20)) {
  const std::lock_guard lock(workers_mutex);
  workers.emplace_back([work = std::move(work), delay] {
    std::this_thread::sleep_for(delay);
    work();
  });
}

void join_workers() {
  std::vector<std::thread> started;
  {
    const std::lock_guard lock(workers_mutex);
    started.swap(workers);
  }
  for (auto& worker : started) worker.join();
}

// One scripted answer: {"reply": value} or {"error": text}, given after
// "delayMs" milliseconds, or held until the test calls "release" when "hold"
// is true.
struct Answer {
  nlohmann::json entry;

  void give(const app::Invocation& call) const {
    if (entry.contains("error"))
      call.reply(core::fail(entry.at("error").get<std::string>()));
    else
      call.reply(entry.value("reply", nlohmann::json()).dump());
  }
};

// A command's answers, taken in turn; the last one repeats.
struct Script {
  std::vector<Answer> answers;
  std::size_t taken = 0;

  const Answer& next() { return answers[std::min(taken++, answers.size() - 1)]; }
};

// Answers a test scripts for commands of the real core ("script"), the calls
// of those commands in order ("recorded" hands them over once), and the calls
// held until released ("release" answers the oldest of a command).
std::mutex script_mutex;
std::map<std::string, Script> scripted;
std::map<std::string, std::deque<std::pair<app::Invocation, Answer>>> held;
nlohmann::json recorded = nlohmann::json::array();
nlohmann::json marks = nlohmann::json::array();

// "script" takes {command, reply} for a fixed reply, or {command, answers}
// with a list of answer entries.
Script script_from(const nlohmann::json& args) {
  Script script;
  if (args.contains("answers")) {
    for (const auto& entry : args.at("answers")) script.answers.push_back({entry});
  } else {
    script.answers.push_back({nlohmann::json{{"reply", args.at("reply")}}});
  }
  return script;
}

void answer_scripted(const app::Invocation& call, const Answer& answer) {
  if (answer.entry.value("hold", false)) {
    held[call.command].emplace_back(call, answer);
  } else if (const auto delay = answer.entry.value("delayMs", 0); delay > 0) {
    elsewhere([call, answer] { answer.give(call); }, std::chrono::milliseconds(delay));
  } else {
    answer.give(call);
  }
}

bool handle(app::Invocation call) {
  // The real core's dispatcher rejects arguments it could not read; here
  // they are a tree.
  if (!call.args) {
    call.reply(core::fail(call.args.error()));
    return true;
  }
  const nlohmann::json args = nlohmann::json::parse(call.args->text());
  if (call.command == "echo") {
    call.reply(args.dump());
  } else if (call.command == "mark") {
    // Notes the call's "i" and whether it came on the main thread (the
    // WebChannel) or not (the page socket); "marks" hands the notes over once.
    const std::lock_guard lock(script_mutex);
    marks.push_back({args.at("i"), QThread::currentThread() == qApp->thread()});
    call.reply("null");
  } else if (call.command == "marks") {
    const std::lock_guard lock(script_mutex);
    call.reply(marks.dump());
    marks = nlohmann::json::array();
  } else if (call.command == "echo_later") {
    elsewhere([call, args] { call.reply(args.dump()); });
  } else if (call.command == "fail_later") {
    elsewhere([call, args] { call.reply(core::fail(args.value("text", std::string()))); });
  } else if (call.command == "emit") {
    elsewhere([call, args] {
      the_shell->emit(args.at("event").get<std::string>(), args.at("payload"));
      call.reply("null");
    });
  } else if (call.command == "send_frames") {
    // Binary messages to a page channel from another thread: message i of
    // sizes[i] bytes holds (i * 31 + j) & 255 at byte j. Replies whether
    // each was accepted.
    elsewhere([call, args] {
      const auto channel = core::parse_page_channel(args.at("channel").get<std::string>());
      nlohmann::json accepted = nlohmann::json::array();
      std::size_t i = 0;
      for (const auto& size : args.at("sizes")) {
        std::vector<std::uint8_t> bytes(size.get<std::size_t>());
        for (std::size_t j = 0; j < bytes.size(); ++j) bytes[j] = static_cast<std::uint8_t>((i * 31 + j) & 255);
        accepted.push_back(channel && the_shell->send_to_channel(*channel, bytes));
        ++i;
      }
      call.reply(accepted.dump());
    });
  } else if (call.command == "send_pictures") {
    // Rounds of messages to a page channel from another thread, as the NDI
    // encoders and receivers send them: in round r, for each stream of
    // "streams", a picture of "size" bytes (the stream, r in 4 bytes
    // little-endian, then (r + j) & 255 at byte j), then the 5-byte message
    // [9, r in 4 bytes] in order. Replies how many were refused.
    elsewhere([call, args] {
      const auto channel = core::parse_page_channel(args.at("channel").get<std::string>());
      const auto rounds = args.at("rounds").get<std::uint32_t>();
      const auto size = args.at("size").get<std::size_t>();
      int refused = 0;
      std::vector<std::uint8_t> bytes;
      auto send = [&](std::optional<std::uint8_t> stream, std::uint32_t round) {
        bytes.assign(stream ? size : 5, 0);
        bytes[0] = stream.value_or(9);
        for (int i = 0; i < 4; ++i) bytes[1 + i] = static_cast<std::uint8_t>(round >> (8 * i));
        for (std::size_t j = 5; j < bytes.size(); ++j) bytes[j] = static_cast<std::uint8_t>((round + j) & 255);
        const bool accepted = channel && (stream ? the_shell->send_picture_to_channel(*channel, *stream, bytes)
                                                 : the_shell->send_to_channel(*channel, bytes));
        refused += accepted ? 0 : 1;
      };
      for (std::uint32_t round = 0; round < rounds; ++round) {
        for (const auto& stream : args.at("streams")) send(stream.get<std::uint8_t>(), round);
        send(std::nullopt, round);
      }
      call.reply(std::to_string(refused));
    });
  } else if (call.command == "send_bytes") {
    // The given messages (base64) to a page channel, from another thread, as
    // the core's NDI engine sends pictures and levels. Replies whether each
    // was accepted.
    elsewhere([call, args] {
      const auto channel = core::parse_page_channel(args.at("channel").get<std::string>());
      nlohmann::json accepted = nlohmann::json::array();
      for (const auto& message : args.at("messages")) {
        const QByteArray bytes = QByteArray::fromBase64(QByteArray::fromStdString(message.get<std::string>()));
        const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.constData());
        accepted.push_back(channel && the_shell->send_to_channel(*channel, {data, static_cast<std::size_t>(bytes.size())}));
      }
      call.reply(accepted.dump());
    });
  } else if (call.command == "open_window" || call.command == "close_window") {
    // Windows are the main thread's; calls may come from the page socket's.
    QMetaObject::invokeMethod(qApp, [call, args] {
      const auto label = QString::fromStdString(args.at("label").get<std::string>());
      if (call.command == "close_window") {
        if (auto* window = the_shell->find_window(label)) window->close();
      } else {
        the_shell->open_window({
            .label = label,
            .fragment = QString::fromStdString(args.value("fragment", std::string())),
            .title = QString::fromStdString(args.value("title", std::string("Window"))),
            .size = {640, 640},
            .minimum_size = {560, 520},
        });
      }
      call.reply("null");
    });
  } else if (call.command == "script") {
    auto script = script_from(args);
    if (script.answers.empty()) {
      call.reply(core::fail("a script needs at least one answer"));
      return true;
    }
    const std::lock_guard lock(script_mutex);
    scripted[args.at("command").get<std::string>()] = std::move(script);
    call.reply("null");
  } else if (call.command == "release") {
    const auto command = args.at("command").get<std::string>();
    std::optional<std::pair<app::Invocation, Answer>> oldest;
    {
      const std::lock_guard lock(script_mutex);
      if (auto& waiting = held[command]; !waiting.empty()) {
        oldest = std::move(waiting.front());
        waiting.pop_front();
      }
    }
    if (!oldest) {
      call.reply(core::fail("no call of " + command + " is held"));
      return true;
    }
    oldest->second.give(oldest->first);
    call.reply("null");
  } else if (call.command == "recorded") {
    const std::lock_guard lock(script_mutex);
    call.reply(recorded.dump());
    recorded = nlohmann::json::array();
  } else {
    const std::lock_guard lock(script_mutex);
    const auto found = scripted.find(call.command);
    if (found == scripted.end()) return false;
    recorded.push_back(nlohmann::json::array({call.command, args}));
    answer_scripted(call, found->second.next());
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
          .on_exit = [] {
            join_workers();
            std::fprintf(stderr, "exit handling ran\n");
          },
      },
  });
}
