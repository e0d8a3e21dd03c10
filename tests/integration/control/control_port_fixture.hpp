// A whole application with its control port on a free loopback port, and
// clients that read its greeting, replies and pushes.
#pragma once
#include "integration/control/line_client.hpp"
#include "support/command_app.hpp"
#include "support/eventually.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace tavrin::test {

class ControlPortApp : public ::testing::Test {
 protected:
  // Starts the application with the control port on a free port, and waits
  // until it listens and has published every channel's message once (start
  // sets start-up's own notices aside), so that clients see only what the
  // test causes.
  // `desk_fields` are further members of desk.json, each followed by a comma;
  // `recorder` says where NDI's recording program lies.
  void start(const std::string& desk_fields = "", ndi::RecorderOptions recorder = {}) {
    port_ = free_port();
    app_.write_desk_json("{" + desk_fields + R"("control":{"enabled":true,"port":)" + std::to_string(port_) + "}}");
    app_.start({"tavrin"}, {}, nullptr, /*control_port=*/true, std::move(recorder));
    ASSERT_TRUE(eventually([this] { return status().listening; }, std::chrono::seconds(20)));
    control::push_update_notice(*app_.state().control_server, control::AllChannelsChanged{});
    ASSERT_TRUE(eventually(
        [this] {
          auto texts = app_.state().control_server->last_channel_texts.try_lock();
          return texts && std::ranges::none_of(**texts, &std::string::empty);
        },
        std::chrono::seconds(20)));
  }

  control::ControlStatus status() { return control::control_status_snapshot(*app_.state().control_server); }
  // The count of clients, and the "control-status" event emitted just after
  // the count changes.
  bool clients_become(std::uint64_t count) {
    return eventually(
        [&] {
          const auto events = app_.shell().events_named("control-status");
          return status().clients == count && !events.empty() && events.back().payload["clients"] == count;
        },
        std::chrono::seconds(20));
  }

  // Connects and reads the ten lines of the greeting.
  std::unique_ptr<LineClient> greeted_client(int receive_buffer = 0) {
    auto client = std::make_unique<LineClient>(port_, receive_buffer);
    for (int i = 0; i < 10; ++i) EXPECT_TRUE(client->line()) << "greeting line " << i;
    return client;
  }

  // The next reply line, skipping pushed messages.
  static std::string next_result(LineClient& client) {
    while (auto line = client.line())
      if (line->find(R"("type":"result")") != std::string::npos) return *line;
    return "no reply";
  }

  // The next pushed message, skipping replies.
  static std::string next_push(LineClient& client) {
    while (auto line = client.line())
      if (line->find(R"("type":"result")") == std::string::npos) return *line;
    return "no push";
  }

  // Reads pushes and replies, in whatever order they come, until each of
  // `parts` has been in a line.
  static bool lines_with(LineClient& client, std::vector<std::string> parts) {
    while (!parts.empty()) {
      auto line = client.line();
      if (!line) return false;
      std::erase_if(parts, [&](const std::string& part) { return line->find(part) != std::string::npos; });
    }
    return true;
  }

  std::string set_control(nlohmann::json config) {
    auto reply = app_.call("set_control", {{"config", std::move(config)}});
    return reply ? *reply : "rejected: " + reply.error();
  }

  CommandApp app_;
  std::uint16_t port_ = 0;
};

}  // namespace tavrin::test
