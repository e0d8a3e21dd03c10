// The control port's "audio" command on a stand-in Tail 2 on channel 2.
#include "integration/control/control_port_fixture.hpp"
#include "peers/tail2_camera.hpp"

namespace tavrin::test {
namespace {

// Channel 1 has only an id, and channel 2 is the Tail 2.
class ControlAudio : public ControlPortApp {
 protected:
  void SetUp() override {
    // start takes the desk's JSON fields as a fragment that ends in a comma.
    start(R"("channels":[{"id":1},{"id":2,"protocolKind":"obsbotTail2","isEnabled":true,"host":")" + camera_.host() + R"("}],)");
  }

  Tail2Camera camera_;
};

TEST_F(ControlAudio, AChangeIsMadeReadBackAndPublished) {
  auto client = greeted_client();
  // The control port counts channels from 1, so "channel":2 is index 1 in the event below.
  ASSERT_TRUE(client->send(R"({"cmd":"audio","channel":2,"id":1,"change":{"value":120,"type":"volume"}})"
                           "\n"));
  // The reply only confirms the change; the reading arrives as the audio-state event.
  EXPECT_EQ(next_result(*client), R"({"id":1,"ok":true,"type":"result"})");
  std::vector<std::string> puts;
  for (const auto& request : camera_.requests())
    if (request.method == "PUT") puts.push_back(request.body);
  // A single PUT is sent, and the 120 that was asked for goes out as 100.
  EXPECT_EQ(puts, std::vector<std::string>{R"({"volume":100})"});
  const auto events = app_.shell().events_named("audio-state");
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].text,
            R"({"index":1,"audio":{"volume":100,"mute":false,"agc":false,"noiseReduction":true,"noiseLevel":"weak",)"
            R"("source":"micIn"}})");
  // A line with no id is answered with id null.
  ASSERT_TRUE(client->send(R"({"cmd":"audio","channel":2,"change":{"type":"source","source":"mic"}})"
                           "\n"));
  EXPECT_EQ(next_result(*client),
            R"({"error":"Audio input must be micIn or LineIn, not \"mic\".","id":null,"ok":false,"type":"result"})");
}

}  // namespace
}  // namespace tavrin::test
