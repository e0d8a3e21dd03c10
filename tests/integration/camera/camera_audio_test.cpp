// Reading and changing a stand-in Tail 2's audio input.
#include "camera/camera_audio.hpp"
#include "camera/readings_json.hpp"
#include "core/runtime.hpp"
#include "peers/tail2_camera.hpp"
#include "support/run_async.hpp"

#include <gtest/gtest.h>

namespace tavrin::camera {
namespace {

using nlohmann::json;
using test::Tail2Camera;

class CameraAudio : public ::testing::Test {
 protected:
  core::Result<CameraAudioState> query() {
    return test::run_async(runtime_.executor(), query_camera_audio(client_, camera_.host()));
  }
  core::Result<CameraAudioState> apply(const char* change) {
    // The change is read from the same JSON text the page would send.
    auto read = core::read_json_text<AudioChange>(change);
    EXPECT_TRUE(read) << read.error();
    return test::run_async(runtime_.executor(), apply_audio_change(client_, camera_.host(), *read));
  }
  // Only the PUT requests, in the order the camera received them. The GETs of the read-back are
  // left out.
  std::vector<test::HttpPeerRequest> puts() const {
    std::vector<test::HttpPeerRequest> out;
    for (auto& request : camera_.requests())
      if (request.method == "PUT") out.push_back(request);
    return out;
  }

  Tail2Camera camera_;
  const net::HttpClient client_;
  core::Runtime runtime_{2};
};

TEST_F(CameraAudio, TheFiveSettingsAreReadTogether) {
  const auto state = query();
  ASSERT_TRUE(state) << state.error();
  EXPECT_EQ(to_json(*state).dump(),
            R"({"volume":80,"mute":false,"agc":false,"noiseReduction":true,"noiseLevel":"weak","source":"micIn"})");
  // Each of the five input endpoints is read exactly once. enc supplies both noiseReduction and
  // noiseLevel, so five reads fill six fields.
  for (const char* name : {"volume", "mute", "agc", "enc", "aux"})
    EXPECT_EQ(camera_.count("GET", std::string("/camera/sdk/audio/input/") + name), 1u) << name;
}

TEST_F(CameraAudio, RepliesAreCheckedInOrder) {
  struct Case {
    const char* name;
    json reply;
    core::Result<std::string> field;  // the reading's field, as JSON
  };
  // Volume is clamped into 0..100 (130 gives 100, -5 gives 0). A fraction or a value too large for
  // a signed integer is refused. An enc reply without a string level reads as weak, while a
  // non-boolean enable is refused.
  const Case cases[] = {
      {"volume", {{"volume", 130}}, "100"},
      {"volume", {{"volume", -5}}, "0"},
      {"volume", {{"volume", 55.5}}, core::fail("The camera's volume reply was not understood.")},
      {"volume", {{"volume", 18446744073709551615ull}}, core::fail("The camera's volume reply was not understood.")},
      {"mute", json::array(), core::fail("The camera's mute reply was not understood.")},
      {"agc", {{"enable", 1}}, core::fail("The camera's auto gain reply was not understood.")},
      {"enc", {{"enable", true}}, R"("weak")"},
      {"enc", {{"enable", true}, {"level", 3}}, R"("weak")"},
      {"enc", {{"enable", "yes"}, {"level", "strong"}}, core::fail("The camera's noise reduction reply was not understood.")},
      {"aux", {{"source", nullptr}}, core::fail("The camera's input reply was not understood.")},
  };
  const std::map<std::string, const char*> field_of = {
      {"volume", "volume"}, {"mute", "mute"}, {"agc", "agc"}, {"enc", "noiseLevel"}, {"aux", "source"}};
  for (const auto& c : cases) {
    // A fresh camera for each case, so only the one endpoint being tested differs from its default
    // answer.
    Tail2Camera camera;
    camera.audio().set(c.name, c.reply);
    const auto state = test::run_async(runtime_.executor(), query_camera_audio(client_, camera.host()));
    if (c.field) {
      ASSERT_TRUE(state) << c.reply.dump() << ": " << state.error();
      EXPECT_EQ(to_json(*state)[field_of.at(c.name)].dump(), *c.field) << c.reply.dump();
    } else {
      EXPECT_EQ(state, std::unexpected(c.field.error())) << c.reply.dump();
    }
  }
}

TEST_F(CameraAudio, TheFirstFailureEndsTheQuery) {
  // The 404 from agc is what gets reported, not a timeout on the silent aux. The error names the
  // endpoint followed by the status.
  camera_.answer("GET", "/camera/sdk/audio/input/agc", {.body = "", .status = 404});
  camera_.answer("GET", "/camera/sdk/audio/input/aux", {.silent = true});
  EXPECT_EQ(query(), std::unexpected(std::string("agc: HTTP 404 Not Found")));
  camera_.answer("GET", "/camera/sdk/audio/input/agc", {.body = "{"});
  const auto broken = query();
  ASSERT_FALSE(broken);
  // A body that does not parse gives the JSON parser's own message.
  EXPECT_TRUE(broken.error().starts_with("EOF while parsing")) << broken.error();
}

TEST_F(CameraAudio, AChangeIsSentCheckedAndReadBack) {
  // 150 is clamped to 100 before it is sent. The change is then followed by a full read of the
  // settings, counted here by its one GET of aux.
  const auto louder = apply(R"({"type":"volume","value":150})");
  ASSERT_TRUE(louder) << louder.error();
  EXPECT_EQ(louder->volume, 100);
  ASSERT_EQ(puts().size(), 1u);
  EXPECT_EQ(puts()[0].target, "/camera/sdk/audio/input/volume");
  EXPECT_EQ(puts()[0].body, R"({"volume":100})");
  EXPECT_EQ(puts()[0].header("Content-Type"), "application/json");
  EXPECT_EQ(camera_.count("GET", "/camera/sdk/audio/input/aux"), 1u);  // the read-back

  const auto quiet = apply(R"({"type":"noise","on":false,"level":"weak"})");
  ASSERT_TRUE(quiet) << quiet.error();
  EXPECT_FALSE(quiet->noiseReduction);
  // The noise change sends enable and level together in one body.
  EXPECT_EQ(puts().back().body, R"({"enable":false,"level":"weak"})");

  const auto line = apply(R"({"type":"source","source":"LineIn"})");
  ASSERT_TRUE(line) << line.error();
  EXPECT_EQ(line->source, "LineIn");
}

TEST_F(CameraAudio, BadValuesAreRefusedBeforeAnythingIsSent) {
  // Values are compared exactly: "mic" and "Weak" are refused, while "LineIn" is accepted as
  // given.
  EXPECT_EQ(apply(R"({"type":"source","source":"mic"})"),
            std::unexpected(std::string("Audio input must be micIn or LineIn, not \"mic\".")));
  EXPECT_EQ(apply(R"({"type":"noise","on":true,"level":"Weak"})"),
            std::unexpected(std::string("Noise reduction level must be weak, medium or strong, not \"Weak\".")));
  // Nothing at all was sent, not even a read.
  EXPECT_TRUE(camera_.requests().empty());
}

TEST_F(CameraAudio, TheCameraRefusesByStatusOrByCode) {
  // Only a numeric code other than 200 is a refusal, and its message quotes the body. A missing
  // code, a code given as a string, or a body that is not an object all count as accepted.
  const std::pair<const char*, core::Result<bool>> replies[] = {
      {R"({"code":500,"msg":"busy"})", core::fail(R"(The camera refused the change: {"code":500,"msg":"busy"})")},
      {R"({"code":200})", true},
      {R"({"msg":"ok"})", true},
      {R"({"code":"500"})", true},
      {R"([500])", true},
  };
  for (const auto& [reply, outcome] : replies) {
    camera_.audio().answer_puts(reply);
    const auto state = apply(R"({"type":"mute","on":true})");
    if (outcome) {
      EXPECT_TRUE(state) << reply << ": " << state.error();
    } else {
      EXPECT_EQ(state, std::unexpected(outcome.error())) << reply;
    }
  }
  // An HTTP error status is a refusal whatever the body says. A 200 whose body is not JSON also
  // fails.
  camera_.answer("PUT", "/camera/sdk/audio/input/mute", {.body = "", .status = 503});
  EXPECT_EQ(apply(R"({"type":"mute","on":true})"),
            std::unexpected(std::string("The camera refused the change (HTTP 503 Service Unavailable).")));
  camera_.answer("PUT", "/camera/sdk/audio/input/mute", {.body = "not json"});
  EXPECT_FALSE(apply(R"({"type":"mute","on":true})"));
}

}  // namespace
}  // namespace tavrin::camera
