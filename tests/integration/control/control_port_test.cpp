// The control port of a whole application, over real loopback sockets.
#include "integration/control/control_port_fixture.hpp"
#include "support/child_process.hpp"

namespace tavrin::test {
namespace {

using namespace std::chrono_literals;

// Drives a whole application through its control port over real loopback sockets: each test calls
// start(), connects with LineClient (or an ncat child process), sends lines and checks the
// greeting, the result lines, the pushes and the "control-status" events. keys_of parses with
// ordered_json so that the keys come back in the order they were sent, and a greeting line can
// then be compared field by field, in order.
std::vector<std::string> keys_of(const std::string& line) {
  const auto message = nlohmann::ordered_json::parse(line);
  std::vector<std::string> out;
  for (const auto& [key, value] : message.items()) out.push_back(key);
  return out;
}

TEST_F(ControlPortApp, GreetsAnNcatClientWithTheWholeDeskAndCountsIt) {
  start();
  Child ncat({"ncat", "127.0.0.1", std::to_string(port_)});
  // The greeting is the hello line, the desk line and then one line for each of the eight
  // channels: the ten lines that greeted_client reads.
  EXPECT_EQ(ncat.line(20s), R"({"app":"Tavrin","protocol":1,"type":"hello","version":"0.8.6"})");
  EXPECT_EQ(ncat.line(20s), R"({"cameraState":null,"configured":0,"locked":false,)"
                            R"("ndiArmed":[false,false,false,false,false,false,false,false],)"
                            R"("ndiRecording":false,"online":0,"selected":1,"type":"desk","viewMode":"four"})");
  // Order matters here: keys_of keeps the sent order, so the same keys in another order fail.
  const std::vector<std::string> channel_keys = {
      "type",      "id",         "name",          "enabled",     "status",       "statusDetail", "tally",
      "recording", "recordSeconds", "card",       "armed",       "exposureAuto", "iso",          "gainLabel",
      "shutter",   "shutterCode", "wb",           "wbMode",      "colorTemperature", "redTrim",  "blueTrim",
      "focusAuto", "focusPosition", "focusLabel", "zoom",        "aiTracking",   "presetStored", "presetTracking"};
  for (int id = 1; id <= 8; ++id) {
    const auto line = ncat.line(20s);
    ASSERT_TRUE(line) << "channel " << id;
    EXPECT_EQ(keys_of(*line), channel_keys);
    EXPECT_EQ(nlohmann::json::parse(*line)["id"], id);
  }
  // clients_become waits both for the status snapshot and for the last "control-status" event to
  // show 1, so the checks below read the settled event.
  EXPECT_TRUE(clients_become(1));
  const auto statuses = app_.shell().events_named("control-status");
  ASSERT_FALSE(statuses.empty());
  EXPECT_EQ(statuses.back().payload["clients"], 1);
  EXPECT_EQ(statuses.back().payload["port"], port_);
  EXPECT_EQ(statuses.back().payload["listening"], true);
}

TEST_F(ControlPortApp, AnswersEveryLineWithOneResultAndDropsBlankLines) {
  start();
  auto client = greeted_client();
  const struct {
    std::string sent;
    std::string reply;
  } cases[] = {
      {"\n  \n\t\r\n{}\n", R"({"error":"Missing \"cmd\"","id":null,"ok":false,"type":"result"})"},
      {"[1]\n", R"({"error":"Missing \"cmd\"","id":null,"ok":false,"type":"result"})"},
      {"\"x\"\n", R"({"error":"Missing \"cmd\"","id":null,"ok":false,"type":"result"})"},
      {R"({"cmd":5,"id":{"n":1}})"
       "\r\n",
       R"({"error":"Missing \"cmd\"","id":{"n":1},"ok":false,"type":"result"})"},
      {R"({"cmd":"nope","id":"a"})"
       "\n",
       R"({"error":"Unknown command \"nope\"","id":"a","ok":false,"type":"result"})"},
  };
  // Each case gets exactly one result. In the first case, three blank or whitespace-only lines
  // come before "{}" and give no reply. A "\r\n" ending is accepted. A "cmd" that is not a string
  // counts as missing, while any "id", even an object, is sent back as it came.
  for (const auto& c : cases) {
    ASSERT_TRUE(client->send(c.sent));
    EXPECT_EQ(next_result(*client), c.reply) << c.sent;
  }
  // "{" is cut-off JSON, so only the "Bad JSON: " prefix is checked, and the id is null because
  // none could be read.
  ASSERT_TRUE(client->send("{\n"));
  const auto bad = nlohmann::json::parse(next_result(*client));
  EXPECT_TRUE(bad["error"].get<std::string>().starts_with("Bad JSON: ")) << bad;
  EXPECT_TRUE(bad["id"].is_null());
  // 100000 nested brackets still get a "Bad JSON" result, and the connection stays open for the
  // next case.
  ASSERT_TRUE(client->send(std::string(100000, '[') + "\n"));
  EXPECT_TRUE(nlohmann::json::parse(next_result(*client))["error"].get<std::string>().starts_with("Bad JSON: "));

  // The lock is set straight on the state, and the command is refused with its own id.
  app_.state().panel_locked = true;
  ASSERT_TRUE(client->send(R"({"cmd":"Lock","id":3})"
                           "\n"));
  EXPECT_EQ(next_result(*client), R"({"error":"The Tavrin panel is locked","id":3,"ok":false,"type":"result"})");
}

TEST_F(ControlPortApp, ClosesAClientThatSendsInvalidUtf8OrAnOverlongLine) {
  start();
  // The first input has the byte 0xFF before its line feed; the second is 2 << 20 = 2097152 spaces
  // with no line feed. Each gets a fresh client, and the result of send is not checked because the
  // server may close part way through.
  for (const std::string& sent : {std::string("{}\xFF\n"), std::string(2 << 20, ' ')}) {
    auto client = greeted_client();
    EXPECT_TRUE(clients_become(1));
    client->send(sent);
    EXPECT_TRUE(client->closed()) << sent.size();
    EXPECT_TRUE(clients_become(0));
  }
}

TEST_F(ControlPortApp, DisablingKeepsTheClientsThatAreConnected) {
  start();
  auto first = greeted_client();
  auto second = greeted_client();
  // Disabling stops the listener, but the reply still counts both clients; the expected addresses
  // come from the same status snapshot.
  EXPECT_EQ(set_control({{"enabled", false}, {"port", port_}}),
            R"({"listening":false,"port":)" + std::to_string(port_) + R"(,"clients":2,"error":null,"addresses":)" +
                nlohmann::json(status().addresses).dump() + "}");
  EXPECT_EQ(app_.shell().events_named("control-status").back().payload["listening"], false);
  // Nothing listens any more, so the LineClient constructor throws when connect fails.
  EXPECT_THROW(LineClient refused(port_), std::runtime_error);

  // The broadcast still reaches clients that connected before disabling.
  app_.state().control_server->broadcast.send(R"({"type":"probe"})");
  EXPECT_EQ(first->line(), R"({"type":"probe"})");
  EXPECT_EQ(second->line(), R"({"type":"probe"})");
  // Dropping a client closes its socket, so the count goes from 2 to 1 to 0.
  first.reset();
  EXPECT_TRUE(clients_become(1));
  second.reset();
  EXPECT_TRUE(clients_become(0));
  EXPECT_EQ(app_.shell().events_named("control-status").back().payload["clients"], 0);
}

TEST_F(ControlPortApp, ReportsAPortHeldElsewhereAndRebindsItsOwnPort) {
  start();
  const auto held_port = free_port();
  // A raw listening socket holds held_port, so the application's bind fails with EADDRINUSE.
  const int held = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(held_port);
  ASSERT_EQ(bind(held, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(held, 1), 0);
  const auto failed = nlohmann::json::parse(set_control({{"port", held_port}}));
  close(held);
  EXPECT_EQ(failed["listening"], false);
  EXPECT_EQ(failed["error"], "Port " + std::to_string(held_port) + " is not available: Address already in use");
  // The desk keeps the port that was asked for even though binding it failed.
  EXPECT_EQ(app_.desk().control.port, held_port);

  // The first pass rebinds after the failure; the second sends the same settings while already
  // listening, and must still report listening with a null error.
  for (int time = 0; time < 2; ++time) {
    const auto started = nlohmann::json::parse(set_control({{"enabled", true}, {"port", port_}}));
    EXPECT_EQ(started["listening"], true) << started;
    EXPECT_TRUE(started["error"].is_null()) << started;
    greeted_client();
  }
}

TEST_F(ControlPortApp, GreetsAReaderThatFellBehindAgain) {
  start();
  auto client = greeted_client(/*receive_buffer=*/4096);
  // Far more than the socket buffers hold: the writer stalls, and the
  // broadcast moves more than 512 messages past it.
  const std::string push = R"({"type":"probe","pad":")" + std::string(32 * 1024, 'x') + R"("})";
  // 1000 pushes of about 32 KiB each, some 32 MB, far outrun the 4096-byte receive buffer.
  for (int i = 0; i < 1000; ++i) app_.state().control_server->broadcast.send(push);
  int pushes = 0;
  std::optional<std::string> line;
  while ((line = client->line()) && !line->starts_with(R"({"app":"Tavrin")")) ++pushes;
  ASSERT_TRUE(line) << "no second greeting after " << pushes << " pushes";
  EXPECT_LT(pushes, 1000);
  // The nine greeting lines after the hello line.
  for (int i = 0; i < 9; ++i) EXPECT_TRUE(client->line());
}

}  // namespace
}  // namespace tavrin::test
