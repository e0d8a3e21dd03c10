// A stand-in for NDI's recording program. It takes the command line
//   -i <source name> [-u <url>] -o <output> -nothumbnail -noautochop
// (anything else: a message on standard error and exit code 64), writes
// "<output>.mov", reports on standard output
//   <record_started filename="<output>.mov" frame_rate_n=".." frame_rate_d=".." xres=".." yres=".."/>
//   <recording no_frames="N" vu_dB=".."/>            every progressMs
// and on "<quit/>" in its standard input
//   <record_stopped no_frames="N"/>                   then exit code 0.
// How it behaves comes from the scenario file named by TAVRIN_RECORDER_SCENARIO:
//
//   {
//     "log": "/path/events.log",   one JSON line per event: {"output", "event": "start" (with
//                                  "argv"), "started", "quit", "exit" (with "code")}
//     "progressMs": 300,
//     "xres": 1920, "yres": 1080, "rateN": 30000, "rateD": 1001,
//     "vuDb": "-20.5",             null: no vu_dB attribute
//     "neverStart": false,         never reports record_started nor writes the file
//     "ignoreQuit": false,         reads "<quit/>" and goes on
//     "exitAfterMs": null, "exitCode": 0,   ends by itself that long after its start
//     "extra": ["<record_warning warning=\"..\"/>"],   written as they are after record_started
//     "split": false,              every element in two writes, cut inside its name
//     "byOutput": [{"match": " part 2", ...}]   the first entry whose match is part of
//                                  the output path overrides the keys it holds
//   }
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using Json = nlohmann::json;

Json read_scenario() {
  const char* path = std::getenv("TAVRIN_RECORDER_SCENARIO");
  if (path == nullptr) return Json::object();
  std::ifstream in(path);
  Json scenario = Json::parse(in, nullptr, false);
  return scenario.is_object() ? scenario : Json::object();
}

// The scenario with the first matching "byOutput" entry laid over it.
Json behaviour_for(const std::string& output) {
  Json scenario = read_scenario();
  for (const Json& entry : scenario.value("byOutput", Json::array())) {
    if (output.find(entry.value("match", std::string("\x01"))) == std::string::npos) continue;
    for (const auto& [key, value] : entry.items()) scenario[key] = value;
    break;
  }
  return scenario;
}

struct Arguments {
  std::string name, url, output;
};

bool parse_arguments(int argc, char** argv, Arguments& out) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::size_t at = 0;
  auto take = [&](const char* flag, std::string& value) {
    if (at + 1 >= args.size() || args[at] != flag) return false;
    value = args[at + 1];
    at += 2;
    return true;
  };
  if (!take("-i", out.name)) return false;
  if (at < args.size() && args[at] == "-u" && !take("-u", out.url)) return false;
  if (!take("-o", out.output)) return false;
  return args.size() == at + 2 && args[at] == "-nothumbnail" && args[at + 1] == "-noautochop";
}

std::string escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

class StandIn {
 public:
  StandIn(Arguments arguments, std::vector<std::string> argv)
      : args_(std::move(arguments)), behaviour_(behaviour_for(args_.output)), argv_(std::move(argv)) {}

  int run() {
    log({{"event", "start"}, {"argv", argv_}});
    if (!behaviour_.value("neverStart", false)) {
      append_to_file(4096);
      // Logged before it is reported: what the application does on the report
      // (a quit to the previous part, say) then always comes later in the log.
      log({{"event", "started"}});
      emit("<record_started filename=\"" + escaped(args_.output + ".mov") +
           "\" frame_rate_n=\"" + std::to_string(behaviour_.value("rateN", 30000)) + "\" frame_rate_d=\"" +
           std::to_string(behaviour_.value("rateD", 1001)) + "\" xres=\"" + std::to_string(behaviour_.value("xres", 1920)) +
           "\" yres=\"" + std::to_string(behaviour_.value("yres", 1080)) + "\"/>\n");
      for (const Json& extra : behaviour_.value("extra", Json::array())) emit(extra.get<std::string>());
    }
    const auto started = Clock::now();
    const auto progress = std::chrono::milliseconds(behaviour_.value("progressMs", 300));
    auto next_progress = started + progress;
    std::string input;
    bool input_open = true;
    while (true) {
      if (behaviour_.contains("exitAfterMs") && behaviour_["exitAfterMs"].is_number() &&
          Clock::now() - started >= std::chrono::milliseconds(behaviour_["exitAfterMs"].get<int>())) {
        const int code = behaviour_.value("exitCode", 0);
        log({{"event", "exit"}, {"code", code}});
        return code;
      }
      if (Clock::now() >= next_progress) {
        next_progress += progress;
        tick();
      }
      if (!input_open) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        continue;
      }
      pollfd ready{.fd = STDIN_FILENO, .events = POLLIN, .revents = 0};
      if (::poll(&ready, 1, 20) <= 0) continue;
      char buffer[256];
      const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
      if (count <= 0) {
        input_open = false;
        continue;
      }
      input.append(buffer, static_cast<std::size_t>(count));
      if (input.find("<quit/>\n") == std::string::npos) continue;
      input.clear();
      log({{"event", behaviour_.value("ignoreQuit", false) ? "quit ignored" : "quit"}});
      if (behaviour_.value("ignoreQuit", false)) continue;
      emit("<record_stopped no_frames=\"" + std::to_string(frames_) + "\"/>\n");
      log({{"event", "exit"}, {"code", 0}});
      return 0;
    }
  }

 private:
  void tick() {
    if (behaviour_.value("neverStart", false)) return;
    frames_ += 9;
    append_to_file(1024);
    std::string element = "<recording no_frames=\"" + std::to_string(frames_) + "\"";
    const Json vu = behaviour_.value("vuDb", Json("-20.5"));
    if (vu.is_string()) element += " vu_dB=\"" + vu.get<std::string>() + "\"";
    emit(element + "/>\n");
  }

  // Writes `text`; with "split" each element goes in two writes, the first
  // ending inside its name.
  void emit(const std::string& text) {
    if (!behaviour_.value("split", false) || text.size() < 4) {
      write_all(text);
      return;
    }
    write_all(text.substr(0, 3));
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    write_all(text.substr(3));
  }

  static void write_all(const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
      const ssize_t n = ::write(STDOUT_FILENO, text.data() + done, text.size() - done);
      if (n <= 0) std::exit(74);
      done += static_cast<std::size_t>(n);
    }
  }

  void append_to_file(std::size_t bytes) const {
    std::ofstream(args_.output + ".mov", std::ios::app | std::ios::binary) << std::string(bytes, 'x');
  }

  void log(Json event) const {
    if (!behaviour_.contains("log")) return;
    event["output"] = args_.output;
    const std::string line = event.dump() + "\n";
    const int fd = ::open(behaviour_["log"].get<std::string>().c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return;
    [[maybe_unused]] const ssize_t written = ::write(fd, line.data(), line.size());
    ::close(fd);
  }

  const Arguments args_;
  const Json behaviour_;
  const std::vector<std::string> argv_;
  std::uint64_t frames_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  Arguments arguments;
  if (!parse_arguments(argc, argv, arguments)) {
    std::fprintf(stderr, "usage: %s -i <source> [-u <url>] -o <output> -nothumbnail -noautochop\n", argv[0]);
    return 64;
  }
  return StandIn(std::move(arguments), std::vector<std::string>(argv + 1, argv + argc)).run();
}
