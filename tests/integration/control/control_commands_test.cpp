// The control port's commands and pushes, over real loopback sockets.
#include "integration/control/control_port_fixture.hpp"
#include "control/control_connection.hpp"
#include "peers/vmix_mixer.hpp"

#include <set>
#include <span>

namespace tavrin::test {
namespace {

using namespace std::chrono_literals;

TEST_F(ControlPortApp, AnswersEachRequestLineWithItsResult) {
  start();
  auto client = greeted_client();
  // "channel" must be a whole number from 1 to 8; 1.0 and "1" are refused as well.
  const std::string channel_error = R"({"error":"\"channel\" must be 1…8","id":null,"ok":false,"type":"result"})";
  const std::string toggle_error =
      R"({"error":"\"value\" must be true, false or \"toggle\"","id":null,"ok":false,"type":"result"})";
  const std::string missing_cmd = R"({"error":"Missing \"cmd\"","id":null,"ok":false,"type":"result"})";
  // An "id" nested far past the reader's depth limit: refused, and the
  // connection goes on.
  const std::string deep_id = R"({"cmd":"state","id":)" + std::string(100000, '[') + std::string(100000, ']') + "}";
  const struct {
    std::string sent;
    std::string reply;
  } cases[] = {
      {"{}", missing_cmd},
      {"[1]", missing_cmd},
      {R"("x")", missing_cmd},
      {R"({"cmd":1,"id":2})", R"({"error":"Missing \"cmd\"","id":2,"ok":false,"type":"result"})"},
      {"{", R"({"error":"Bad JSON: EOF while parsing an object at line 1 column 1","id":null,"ok":false,"type":"result"})"},
      {deep_id,
       R"({"error":"Bad JSON: recursion limit exceeded at line 1 column 147","id":null,"ok":false,"type":"result"})"},
      {R"({"cmd":"Lock"})", R"({"error":"Unknown command \"Lock\"","id":null,"ok":false,"type":"result"})"},
      {R"({"cmd":"select","channel":0})", channel_error},
      {R"({"cmd":"select","channel":9})", channel_error},
      {R"({"cmd":"select","channel":-1})", channel_error},
      {R"({"cmd":"select","channel":1.5})", channel_error},
      {R"({"cmd":"select","channel":1.0})", channel_error},
      {R"({"cmd":"select","channel":"1"})", channel_error},
      {R"({"cmd":"select","channel":8,"id":8})", R"({"id":8,"ok":true,"type":"result"})"},
      {R"({"cmd":"select","channel":null,"id":"n"})", R"({"id":"n","ok":true,"type":"result"})"},
      {R"({"cmd":"lock","value":null})", toggle_error},
      {R"({"cmd":"arm","channel":2,"value":"on"})", toggle_error},
      {R"({"cmd":"viewMode","value":4})",
       R"({"error":"\"value\" must be \"four\", \"eight\", \"ndi\", \"ndiGrid1\" or \"ndiGrid2\"","id":null,)"
       R"("ok":false,"type":"result"})"},
      {R"({"cmd":"act","channel":0})", R"({"error":"Missing \"action\"","id":null,"ok":false,"type":"result"})"},
      {R"({"cmd":"act","channel":3,"action":{"type":"home"}})",
       R"({"error":"Camera 3 is not online","id":null,"ok":false,"type":"result"})"},
      {R"({"cmd":"act","channel":0,"action":{"type":"home"}})", channel_error},
      {R"({"cmd":"recordArmed"})", R"({"error":"No armed camera is online","id":null,"ok":false,"type":"result"})"},
      {R"({"cmd":"storeCameraState"})",
       R"({"error":"No cameras are online, so there is nothing to store.","id":null,"ok":false,"type":"result"})"},
      {R"({"cmd":"recallCameraState"})",
       R"({"error":"No camera state has been stored.","id":null,"ok":false,"type":"result"})"},
      {R"({"cmd":"reconnect","id":[1]})", R"({"id":[1],"ok":true,"type":"result"})"},
      {R"({"cmd":"ndiArm","channel":9,"value":"on"})", channel_error},
      {R"({"cmd":"ndiArm","channel":2,"value":"on"})", toggle_error},
      {R"({"cmd":"ndiRecord","value":1})", toggle_error},
      {R"({"cmd":"ndiRecord","value":false})", R"({"id":null,"ok":true,"type":"result"})"},
      {R"({"cmd":"audio","channel":0})", channel_error},
      {R"({"cmd":"audio","channel":2})", R"({"error":"Missing \"change\"","id":null,"ok":false,"type":"result"})"},
      {R"({"cmd":"audio","channel":2,"change":{"kind":"gain"}})",
       R"({"error":"Unknown audio change: missing field `type`","id":null,"ok":false,"type":"result"})"},
      {R"({"cmd":"audio","channel":2,"change":{"type":"mute","on":true}})",
       R"({"error":"This camera has no audio input to control.","id":null,"ok":false,"type":"result"})"},
      {R"({"cmd":"stream","channel":"2","change":{}})", channel_error},
      {R"({"cmd":"stream"})", R"({"error":"Missing \"change\"","id":null,"ok":false,"type":"result"})"},
      {R"({"cmd":"stream","change":{"output":1}})",
       R"({"error":"Unknown stream change: missing field `type`","id":null,"ok":false,"type":"result"})"},
      {R"({"cmd":"stream","change":{"type":"output","value":"ndi"}})",
       R"({"error":"This camera has no output settings to control.","id":null,"ok":false,"type":"result"})"},
  };
  // Each line is sent only after the one before it has been answered, so every reply pairs with
  // its own line.
  for (const auto& c : cases) {
    ASSERT_TRUE(client->send(c.sent + "\n"));
    EXPECT_EQ(next_result(*client), c.reply) << c.sent.substr(0, 80);
  }
  ASSERT_TRUE(client->send(R"({"cmd":"act","action":{"type":"nope"}})"
                           "\n"));
  EXPECT_TRUE(nlohmann::json::parse(next_result(*client))["error"].get<std::string>().starts_with("Unknown action: "));
  // "channel":8 stored index 7, and the later select with a null channel left it as it was.
  EXPECT_EQ(app_.state().selected_channel.load(), 7u);
}

TEST_F(ControlPortApp, WhileLockedRunsOnlyTheCommandsMeantForThat) {
  start();
  auto client = greeted_client();
  app_.state().panel_locked = true;
  // These commands still answer ok while the panel is locked.
  for (const char* name : {"select", "reconnect", "state", "ndiArm", "lock"}) {
    ASSERT_TRUE(client->send(R"({"cmd":")" + std::string(name) + R"(","value":true})" "\n"));
    EXPECT_EQ(next_result(*client), R"({"id":null,"ok":true,"type":"result"})") << name;
  }
  ASSERT_TRUE(client->send(R"({"cmd":"ndiRecord","value":false})"
                           "\n"));
  EXPECT_EQ(next_result(*client), R"({"id":null,"ok":true,"type":"result"})");
  ASSERT_TRUE(client->send(R"({"cmd":"viewMode","value":"grid"})"
                           "\n"));
  // While locked, viewMode answers ok but the desk keeps "four", even though "grid" is not one of
  // the allowed values.
  EXPECT_EQ(next_result(*client), R"({"id":null,"ok":true,"type":"result"})");
  EXPECT_EQ(app_.desk().viewMode, "four");
  // The lock is checked before the command name, so the unknown "Lock" also gets the lock message.
  for (const char* name :
       {"act", "arm", "audio", "stream", "recordArmed", "storeCameraState", "recallCameraState", "Lock"}) {
    ASSERT_TRUE(client->send(R"({"cmd":")" + std::string(name) + R"("})" "\n"));
    EXPECT_EQ(next_result(*client), R"({"error":"The Tavrin panel is locked","id":null,"ok":false,"type":"result"})")
        << name;
  }
}

// More lines than a client may have running, each with a command that throws
// (the shell fails as the view mode is published): each gets its one answer,
// and the lines after them still run.
TEST_F(ControlPortApp, ACommandThatThrowsIsAnsweredOnceAndTheLinesGoOn) {
  start();
  auto client = greeted_client();
  // Every publication of the view mode now throws, and each viewMode line fails with this text.
  app_.shell().throw_on_emit("desk-reloaded", "the window has gone");
  // Eight lines more than one client may have running at once.
  constexpr std::size_t kLines = control::kControlCommandLimit + 8;
  for (std::size_t id = 0; id < kLines; ++id)
    ASSERT_TRUE(client->send(R"({"cmd":"viewMode","value":"eight","id":)" + std::to_string(id) + "}\n"));
  std::set<std::string> answered;
  for (std::size_t reply = 0; reply < kLines; ++reply) {
    const auto result = nlohmann::json::parse(next_result(*client));
    EXPECT_EQ(result["ok"], false);
    EXPECT_EQ(result["error"], "the window has gone");
    answered.insert(result["id"].dump());
  }
  // One answer per id: no line is dropped or answered twice.
  EXPECT_EQ(answered.size(), kLines);
  // Once the throw is cleared, the next line runs and the desk changes.
  app_.shell().throw_on_emit("desk-reloaded", std::nullopt);
  ASSERT_TRUE(client->send(R"({"cmd":"viewMode","value":"ndi","id":"last"})" "\n"));
  EXPECT_EQ(next_result(*client), R"({"id":"last","ok":true,"type":"result"})");
  EXPECT_EQ(app_.desk().viewMode, "ndi");
}

TEST_F(ControlPortApp, StateGreetsEveryClientAgain) {
  start();
  // Two clients, so the test can check that the greeting reaches the client that did not ask.
  auto asking = greeted_client();
  auto other = greeted_client();
  ASSERT_TRUE(asking->send(R"({"cmd":"state","id":{"n":1}})"
                           "\n"));
  // The greeting goes out before the reply is queued.
  EXPECT_TRUE(lines_with(*asking, {R"({"app":"Tavrin",)", R"({"id":{"n":1},"ok":true,"type":"result"})"}));
  EXPECT_TRUE(lines_with(*other, {R"({"app":"Tavrin",)"}));
}

void rename_channel(CommandApp& app, std::size_t index, std::string name) {
  // Renames the channel under the desk lock, running on the app until the rename is done.
  app.run([](app::AppState& state, std::size_t i, std::string n) -> boost::asio::awaitable<void> {
    auto desk = co_await state.desk.lock();
    desk->channels[i].name = std::move(n);
  }(app.state(), index, std::move(name)));
}

TEST_F(ControlPortApp, PushesOnlyMessagesWhoseTextChanged) {
  // start() waits until every channel's message has been published once,
  // stored although no client listened.
  start();
  auto client = greeted_client();
  auto& server = *app_.state().control_server;
  rename_channel(app_, 4, "Close");
  // ChannelChanged{4} is pushed as id 5, since pushed ids count from 1.
  control::push_update_notice(server, control::ChannelChanged{4});
  EXPECT_TRUE(next_push(*client).starts_with(R"({"type":"channel","id":5,"name":"Close",)"));
  // No change since: nothing, so the desk message comes next.
  control::push_update_notice(server, control::ChannelChanged{4});
  ASSERT_TRUE(client->send(R"({"cmd":"select","channel":3})"
                           "\n"));
  // The desk message arrives next, showing that the repeated notice pushed nothing.
  EXPECT_NE(next_push(*client).find(R"("selected":3,)"), std::string::npos);

  rename_channel(app_, 6, "Wide");
  // Of all the channels, only channel 7 was renamed, so it is the only one pushed.
  control::push_update_notice(server, control::AllChannelsChanged{});
  EXPECT_TRUE(next_push(*client).starts_with(R"({"type":"channel","id":7,"name":"Wide",)"));
  ASSERT_TRUE(client->send(R"({"cmd":"lock","value":true})"
                           "\n"));
  EXPECT_NE(next_push(*client).find(R"("locked":true,)"), std::string::npos);
}

// Channels 1 to 3 follow the stand-in mixer's inputs 1 to 3; the others have
// no tally key, so their "tally" stays null.
TEST_F(ControlPortApp, ATallyChangePushesExactlyTheChannelsWhoseTallyChanged) {
  VmixMixer mixer;
  start(R"("tally":{"kind":"vMix","host":"127.0.0.1","port":)" + std::to_string(mixer.port()) +
        R"(},"channels":[{"id":1,"tallyKey":"1"},{"id":2,"tallyKey":"2"},{"id":3,"tallyKey":" 3 "}],)");
  ASSERT_TRUE(mixer.wait_for([&] { return mixer.received() == std::vector<std::string>{"SUBSCRIBE TALLY\r\n"}; }));
  // Until the mixer names an input, the keyed channels are off.
  ASSERT_TRUE(eventually(
      [this] {
        // try_lock can fail while the server holds the texts; eventually then asks again.
        auto texts = app_.state().control_server->last_channel_texts.try_lock();
        return texts && std::ranges::all_of(std::span(**texts).first(3), [](const std::string& text) {
                 return text.find(R"("tally":"off",)") != std::string::npos;
               });
      },
      std::chrono::seconds(20)));
  auto client = greeted_client();
  // A line without a "tally" gives "none", and one without an "id" gives 0.
  const auto tally_of = [](const std::string& line) { return nlohmann::json::parse(line).value("tally", "none"); };
  const auto id_of = [](const std::string& line) { return nlohmann::json::parse(line).value("id", 0); };

  // Only the second digit names an input, so only channel 2 changes and is pushed.
  mixer.send("TALLY OK 010\r\n");
  auto push = next_push(*client);
  EXPECT_EQ(id_of(push), 2) << push;
  EXPECT_EQ(tally_of(push), "program") << push;
  // The desk message follows at once: no other channel was pushed.
  ASSERT_TRUE(client->send(R"({"cmd":"select","channel":3})" "\n"));
  EXPECT_NE(next_push(*client).find(R"("selected":3,)"), std::string::npos);

  // Channel 2 goes off and channel 3 goes to program, pushed in channel order, and then the desk
  // message follows.
  mixer.send("TALLY OK 001\r\n");
  push = next_push(*client);
  EXPECT_EQ(id_of(push), 2) << push;
  EXPECT_EQ(tally_of(push), "off") << push;
  push = next_push(*client);
  EXPECT_EQ(id_of(push), 3) << push;
  EXPECT_EQ(tally_of(push), "program") << push;
  ASSERT_TRUE(client->send(R"({"cmd":"select","channel":1})" "\n"));
  EXPECT_NE(next_push(*client).find(R"("selected":1,)"), std::string::npos);
}

}  // namespace
}  // namespace tavrin::test
