// MIDI input through RtMidi over a JACK server of the test's own, with
// jack_midiseq as the controller: it plays note 60 on the first channel
// (90 3C 40, then 80 3C 40) ten times a second.
#include "platform/rtmidi_ports.hpp"
#include "support/command_app.hpp"
#include "support/eventually.hpp"
#include "support/jack_server.hpp"

#include <gtest/gtest.h>

#include <mutex>
#include <optional>
#include <vector>

namespace tavrin {
namespace {

using nlohmann::json;
using std::chrono::seconds;

std::vector<std::string> sender(const std::string& name) { return {"jack_midiseq", name, "4800", "0", "60", "2400"}; }

// The sources of the last "midi-status".
json last_sources(test::CommandApp& app) {
  const auto statuses = app.shell().events_named("midi-status");
  return statuses.empty() ? json() : statuses.back().payload["sources"];
}

TEST(RtMidiPorts, ListsOpensAndDeliversAndRefusesAPortThatWent) {
  test::JackServer jack;
  ASSERT_TRUE(jack.wait_ready());
  auto ports = platform::make_rtmidi_ports(platform::MidiApi::Jack);
  EXPECT_TRUE(ports->list_ports().empty());

  // One after the other, so that the listing's order is known.
  const std::vector<platform::MidiPortListing> both{{"tavrin-first:out", "tavrin-first:out"},
                                                    {"tavrin-second:out", "tavrin-second:out"}};
  std::optional<test::BackgroundProcess> first(std::in_place, sender("tavrin-first"));
  ASSERT_TRUE(test::eventually([&] { return ports->list_ports().size() == 1; }, seconds(30)));
  test::BackgroundProcess second(sender("tavrin-second"));
  ASSERT_TRUE(test::eventually([&] { return ports->list_ports() == both; }, seconds(30)));

  std::mutex mutex;
  std::vector<std::vector<std::uint8_t>> received;
  auto connection = ports->open_port(both[1], [&](std::span<const std::uint8_t> bytes) {
    std::lock_guard lock(mutex);
    received.emplace_back(bytes.begin(), bytes.end());
  });
  ASSERT_TRUE(connection) << connection.error();
  const auto count = [&] {
    std::lock_guard lock(mutex);
    return received.size();
  };
  ASSERT_TRUE(test::eventually([&] { return count() >= 2; }, seconds(30)));
  {
    std::lock_guard lock(mutex);
    for (const auto& bytes : received)
      EXPECT_TRUE(bytes == std::vector<std::uint8_t>({0x90, 0x3C, 0x40}) ||
                  bytes == std::vector<std::uint8_t>({0x80, 0x3C, 0x40}));
  }
  // Closing ends the deliveries.
  connection->reset();
  const auto closed_at = count();
  EXPECT_TRUE(test::eventually([&] { return ports->list_ports().size() == 2; }));
  EXPECT_EQ(count(), closed_at);

  first.reset();
  ASSERT_TRUE(test::eventually([&] { return ports->list_ports().size() == 1; }, seconds(30)));
  EXPECT_FALSE(ports->open_port(both[0], [](std::span<const std::uint8_t>) {}));
}

// In the application: the watcher finds a controller plugged in after start,
// its presses reach the MIDI worker, and its port goes at the next scan after
// it is unplugged.
TEST(RtMidiPorts, TheApplicationFollowsAControllerThatComesAndGoes) {
  test::JackServer jack;
  ASSERT_TRUE(jack.wait_ready());
  test::CommandApp app;
  app.write_desk_json(R"({"channels":[{"id":1},{"id":2,"midiBinding":{"kind":"note","channel":0,"number":60}}]})");
  app.start({"tavrin"}, {}, platform::make_rtmidi_ports(platform::MidiApi::Jack));
  EXPECT_EQ(app.ok("get_midi")["status"]["sources"], json::array());

  std::optional<test::BackgroundProcess> controller(std::in_place, sender("tavrin-pad"));
  ASSERT_TRUE(test::eventually([&] { return last_sources(app) == json::array({"tavrin-pad:out"}); }, seconds(30)));
  ASSERT_TRUE(test::eventually([&] { return !app.shell().events_named("selected").empty(); }, seconds(30)));
  EXPECT_EQ(app.state().selected_channel.load(), 1u);
  EXPECT_EQ(app.ok("get_midi")["status"]["lastReceived"], "NOTE 60 \u00B7 CH 1");

  controller.reset();
  EXPECT_TRUE(test::eventually([&] { return last_sources(app) == json::array(); }, seconds(30)));
}

TEST(RtMidiPorts, WithoutAMidiSystemTheApplicationStartsWithNoSources) {
  test::ScopedEnv no_server("JACK_DEFAULT_SERVER", "tavrin-test-absent-" + std::to_string(getpid()));
  test::CommandApp app;
  app.start({"tavrin"}, {}, platform::make_rtmidi_ports(platform::MidiApi::Jack));
  EXPECT_EQ(app.ok("get_midi")["status"]["sources"], json::array());
}

}  // namespace
}  // namespace tavrin
