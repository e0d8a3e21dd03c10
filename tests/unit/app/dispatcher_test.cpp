/*
 * Tests the command dispatcher with all of the program's commands registered. Config and data
 * folders point into a temporary folder, and the application is started only by tests that need
 * its state. Each dispatch goes through Answer, which turns the invocation's single reply callback
 * into a future. The tests cover argument reading and its error texts, strict JSON parsing,
 * channel bounds, commands run before the state exists, shell events and update notices, and how
 * async handlers run, shut down and fail.
 */
#include "app/dispatcher.hpp"

#include "app/app_state.hpp"
#include "app/setup.hpp"
#include "commands/register_commands.hpp"
#include "support/scoped_env.hpp"
#include "support/shared_ndi_log.hpp"
#include "support/test_app.hpp"
#include "support/test_support.hpp"

#include <gtest/gtest.h>

#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <chrono>
#include <fstream>
#include <future>
#include <thread>

namespace tavrin::app {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

// The one answer of an invocation.
class Answer {
 public:
  // The JSON is dumped to text, so these calls pass through the same reader as text from the page.
  Invocation invocation(std::string command, const json& args) {
    return invocation_of_text(std::move(command), args.dump());
  }
  // A call whose arguments are the page's text, read as the bridge and the
  // page socket read it.
  Invocation invocation_of_text(std::string command, std::string_view args) {
    // The count is raised before the promise is set, so a caller that has seen the value also sees
    // the count. A second reply would make set_value throw std::future_error.
    return {std::move(command), read_command_args(args), [this](core::Result<std::string> result) {
              ++replies_;
              promise_.set_value(std::move(result));
            }};
  }
  core::Result<std::string> get() {
    // A timeout is recorded as a failed expectation, but get() still blocks until a reply arrives.
    EXPECT_EQ(future_.wait_for(10s), std::future_status::ready);
    return future_.get();
  }
  // A zero-length poll; it does not consume the value, so get() can follow.
  bool ready() { return future_.wait_for(0s) == std::future_status::ready; }
  int replies() const { return replies_; }

 private:
  std::promise<core::Result<std::string>> promise_;
  std::future<core::Result<std::string>> future_ = promise_.get_future();
  // Lets call() check that exactly one reply came.
  std::atomic<int> replies_{0};
};

class Dispatch : public ::testing::Test {
 protected:
  // Registration happens in the constructor but the application is not started, so some tests can
  // run before the state exists.
  Dispatch() { commands::register_commands(dispatcher_); }

  // Starts the application and sets aside the notices of start-up itself.
  void start() {
    // The vector acts as the command line. Draining the notices here means later notice checks see
    // only those caused by the test.
    ASSERT_TRUE(setup_application(app_.handle(), std::vector<std::string>{"tavrin"}));
    notices();
  }

  core::Result<std::string> call(std::string command, json args) {
    Answer answer;
    // dispatch returns true only for a known name; the reply itself comes through the Answer.
    EXPECT_TRUE(dispatcher_.dispatch(answer.invocation(std::move(command), std::move(args))));
    auto result = answer.get();
    EXPECT_EQ(answer.replies(), 1);
    return result;
  }

  std::string rejection(std::string command, json args) {
    auto result = call(std::move(command), std::move(args));
    // Streams the value into the message when the call unexpectedly succeeded; returns an empty
    // text in that case.
    EXPECT_FALSE(result) << *result;
    return result ? std::string() : result.error();
  }

  std::vector<control::UpdateNotice> notices() {
    std::vector<control::UpdateNotice> out;
    while (auto notice = app_.states->get()->control_server->notices->try_pop()) out.push_back(*notice);
    return out;
  }

  // Member order matters. The folder and both XDG variables exist before the app and dispatcher
  // are built, and destruction runs in reverse, so the app is gone before the variables are
  // restored and the folder is removed.
  test::TempDir config_;
  test::ScopedEnv config_env_{"XDG_CONFIG_HOME", config_.path().string()};
  test::ScopedEnv data_env_{"XDG_DATA_HOME", config_.path().string()};
  test::TestApp app_;
  Dispatcher dispatcher_{app_.handle()};
};

// An unknown or differently cased name is refused by dispatch's return value, and no reply is ever
// given.
TEST_F(Dispatch, UnknownNameIsNotHandled) {
  Answer answer;
  EXPECT_FALSE(dispatcher_.dispatch(answer.invocation("foo", json::object())));
  EXPECT_FALSE(dispatcher_.dispatch(answer.invocation("Set_locked", json::object())));
  EXPECT_FALSE(answer.ready());
  EXPECT_EQ(command_not_found_text("foo"), "Command foo not found");
}

// Arguments that are not an object (null, an array, a string) get the same missing-key text as an
// empty object.
TEST_F(Dispatch, MissingArgumentIsRejectedByKeyAndCommand) {
  start();
  EXPECT_EQ(rejection("set_locked", json::object()),
            "invalid args `locked` for command `set_locked`: command set_locked missing required key locked");
  for (const json& args : {json(nullptr), json::array({true}), json("locked")})
    EXPECT_EQ(rejection("set_locked", args),
              "invalid args `locked` for command `set_locked`: command set_locked missing required key locked");
}

// The reader's reason is passed through. −1 cannot fit a u64 and is an invalid value, while 1.5 is
// the wrong type altogether.
TEST_F(Dispatch, WrongKindIsRejectedWithTheReadersReason) {
  start();
  EXPECT_EQ(rejection("set_locked", {{"locked", "yes"}}),
            R"(invalid args `locked` for command `set_locked`: invalid type: string "yes", expected a boolean)");
  EXPECT_EQ(rejection("set_selected", {{"index", -1}}),
            "invalid args `index` for command `set_selected`: invalid value: integer `-1`, expected u64");
  EXPECT_EQ(rejection("set_selected", {{"index", 1.5}}),
            "invalid args `index` for command `set_selected`: invalid type: floating point `1.5`, expected u64");
  EXPECT_EQ(rejection("ndi_log", {{"line", nullptr}}),
            "invalid args `line` for command `ndi_log`: invalid type: null, expected a string");
}

// The page's argument text as the bridge and the page socket hand it over.
TEST_F(Dispatch, TheArgumentTextIsReadStrictly) {
  start();
  // 100000 nested brackets, enough to reach the reader's recursion limit both at the top level and
  // inside a key.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  const struct {
    std::string command;
    std::string args;
    std::string rejection;
  } cases[] = {
      {"set_locked", R"({"locked":true,"locked":false})", "invalid args for command `set_locked`: duplicate key `locked`"},
      {"rec_set_config", R"({"config":{"format":"h264","format":"h265"}})",
       "invalid args `config` for command `rec_set_config`: duplicate field `format`"},
      {"get_desk", R"({"x":)" + deep + "}", "invalid args for command `get_desk`: recursion limit exceeded"},
      {"set_locked", deep, "invalid args for command `set_locked`: recursion limit exceeded"},
      {"set_locked", R"({"locked":true} {})", "invalid args for command `set_locked`: trailing characters"},
      {"set_locked", R"({"locked":true)", "invalid args for command `set_locked`: EOF while parsing an object"},
  };
  for (const auto& c : cases) {
    Answer answer;
    // The name is known, so dispatch accepts the call, but the reply is the reader's failure.
    ASSERT_TRUE(dispatcher_.dispatch(answer.invocation_of_text(c.command, c.args)));
    EXPECT_EQ(answer.get(), core::Result<std::string>(core::fail(c.rejection))) << c.args.substr(0, 60);
  }
  // Refused before any work.
  EXPECT_TRUE(app_.shell->events_named("locked").empty());

  Answer spaced;
  // Whitespace around tokens and unknown extra keys are accepted.
  const std::string_view text = " {\n \"locked\" : true ,\"other\":[{}]}\t";
  ASSERT_TRUE(dispatcher_.dispatch(spaced.invocation_of_text("set_locked", text)));
  EXPECT_EQ(spaced.get(), "null");
  EXPECT_TRUE(app_.states->get()->panel_locked.load());
}

TEST_F(Dispatch, IndexPastTheLastChannelIsRejectedAfterTheArguments) {
  start();
  // The message counts channels from 1, so index 8 reads "no channel 9". The largest u64 prints as
  // 2^64, so the +1 does not wrap. After a refusal the selection stays 0 and no event is sent.
  EXPECT_EQ(rejection("set_selected", {{"index", 8}}), "no channel 9");
  EXPECT_EQ(rejection("set_selected", {{"index", std::numeric_limits<std::uint64_t>::max()}}),
            "no channel 18446744073709551616");
  EXPECT_EQ(app_.states->get()->selected_channel.load(), 0u);
  EXPECT_TRUE(app_.shell->events_named("selected").empty());
}

// No start() here. Commands that need the state fail with a text naming the command and `state`,
// while ndi_log and rec_open_settings still run.
TEST_F(Dispatch, BeforeTheStateIsRegisteredOnlyStatelessCommandsRun) {
  for (const auto& [command, args] : std::vector<std::pair<std::string, json>>{
           {"set_locked", {{"locked", true}}},
           {"set_selected", {{"index", 1}}},
           {"rec_get_config", json::object()},
           {"control_status", json::object()}}) {
    const std::string text = rejection(command, args);
    EXPECT_NE(text.find(command), std::string::npos) << text;
    EXPECT_NE(text.find("`state`"), std::string::npos) << text;
  }
  // Arguments are still read first.
  EXPECT_EQ(rejection("set_selected", {{"index", "1"}}),
            R"(invalid args `index` for command `set_selected`: invalid type: string "1", expected u64)");
  EXPECT_EQ(call("ndi_log", {{"line", "before start"}}), "null");
  EXPECT_EQ(call("rec_open_settings", json::object()), "null");
  EXPECT_EQ(app_.shell->recording_windows_opened(), 1);
}

// Selecting the already-selected index still sends the event and a DeskChanged notice again: two
// of each for two calls.
TEST_F(Dispatch, SetSelectedSelectsEmitsAndNotifies) {
  start();
  EXPECT_EQ(call("set_selected", {{"index", 2}}), "null");
  auto state = app_.states->get();
  EXPECT_EQ(state->selected_channel.load(), 2u);
  EXPECT_EQ(state->ndi_engine->selected_slot(), 2);
  EXPECT_EQ(call("set_selected", {{"index", 2}}), "null");
  const auto selected = app_.shell->events_named("selected");
  ASSERT_EQ(selected.size(), 2u);
  EXPECT_EQ(selected[0].text, "2");
  EXPECT_EQ(selected[1].text, "2");
  EXPECT_EQ(notices(), (std::vector<control::UpdateNotice>{control::DeskChanged{}, control::DeskChanged{}}));
}

// Locking twice to true sends two events; each call also posts one notice.
TEST_F(Dispatch, SetLockedEmitsOnEveryCall) {
  start();
  EXPECT_EQ(call("set_locked", {{"locked", true}}), "null");
  EXPECT_EQ(call("set_locked", {{"locked", true}}), "null");
  EXPECT_TRUE(app_.states->get()->panel_locked.load());
  EXPECT_EQ(call("set_locked", {{"locked", false}}), "null");
  EXPECT_FALSE(app_.states->get()->panel_locked.load());
  std::vector<std::string> payloads;
  for (const auto& event : app_.shell->events_named("locked")) payloads.push_back(event.text);
  EXPECT_EQ(payloads, (std::vector<std::string>{"true", "true", "false"}));
  EXPECT_EQ(notices().size(), 3u);
}

// control_status is answered synchronously inside dispatch. With no control server listening, it
// reports port 0, no clients and no addresses.
TEST_F(Dispatch, ControlStatusRepliesBeforeDispatchReturns) {
  start();
  Answer answer;
  ASSERT_TRUE(dispatcher_.dispatch(answer.invocation("control_status", json::object())));
  ASSERT_TRUE(answer.ready());
  EXPECT_EQ(answer.get(), R"({"listening":false,"port":0,"clients":0,"error":null,"addresses":[]})");
}

// Stored settings when nothing has been saved in the fresh config folder: eight channels, none
// armed.
TEST_F(Dispatch, RecGetConfigRepliesTheStoredSettings) {
  start();
  EXPECT_EQ(call("rec_get_config", json::object()),
            R"({"format":"ndiPassthrough","frameRate":25,"splitMinutes":0,"folderA":"","folderB":"",)"
            R"("armed":[false,false,false,false,false,false,false,false]})");
}

TEST_F(Dispatch, NdiLogAppendsThePageLineUnchanged) {
  // Runs without start(). The line keeps its leading and trailing spaces after the "page: "
  // prefix, which is why three spaces appear together.
  EXPECT_EQ(call("ndi_log", {{"line", "  status: ok  "}}), "null");
  std::ifstream in(test::shared_ndi_log_file());
  const std::string text(std::istreambuf_iterator<char>(in), {});
  EXPECT_NE(text.find("] page:   status: ok  \n"), std::string::npos) << text;
}

TEST_F(Dispatch, AsynchronousCommandsDoNotWaitForEachOther) {
  std::promise<void> release;
  auto released = release.get_future().share();
  // Blocks its thread on the shared future instead of suspending, so quick can only answer if it
  // runs on another thread.
  dispatcher_.add_async("slow", [released](CommandCall) -> boost::asio::awaitable<core::Result<std::string>> {
    released.wait();
    co_return std::string("1");
  });
  dispatcher_.add_async("quick", [](CommandCall) -> boost::asio::awaitable<core::Result<std::string>> {
    co_return std::string("2");
  });
  Answer slow;
  Answer quick;
  ASSERT_TRUE(dispatcher_.dispatch(slow.invocation("slow", json::object())));
  ASSERT_TRUE(dispatcher_.dispatch(quick.invocation("quick", json::object())));
  // quick answers while slow is still held.
  EXPECT_EQ(quick.get(), "2");
  EXPECT_FALSE(slow.ready());
  release.set_value();
  EXPECT_EQ(slow.get(), "1");
}

TEST_F(Dispatch, ExitEndsACommandStillRunningBeforeTheRuntimeStops) {
  auto frame_alive = std::make_shared<std::atomic<bool>>(false);
  dispatcher_.add_async("slow", [frame_alive](CommandCall) -> boost::asio::awaitable<core::Result<std::string>> {
    // Its destructor clears the flag, so the flag reports whether the coroutine frame still
    // exists.
    struct Alive {
      std::shared_ptr<std::atomic<bool>> flag;
      ~Alive() { *flag = false; }
    } alive{frame_alive};
    *frame_alive = true;
    // An hour-long timer stands for a command that never finishes on its own.
    boost::asio::steady_timer forever(co_await boost::asio::this_coro::executor, std::chrono::hours(1));
    co_await forever.async_wait(boost::asio::use_awaitable);
    co_return std::string("null");
  });
  Answer answer;
  ASSERT_TRUE(dispatcher_.dispatch(answer.invocation("slow", json::object())));
  // Polls for up to 10 s until the handler has actually started.
  const auto limit = std::chrono::steady_clock::now() + 10s;
  while (!*frame_alive && std::chrono::steady_clock::now() < limit) std::this_thread::sleep_for(1ms);
  ASSERT_TRUE(*frame_alive);

  // shut_down must destroy the suspended frame and leave no running tasks before it returns. The
  // command is never answered.
  shut_down(app_.handle());
  EXPECT_FALSE(*frame_alive) << "the command's frame is gone before the runtime has stopped";
  EXPECT_EQ(app_.tasks->running(), 0u);
  EXPECT_FALSE(answer.ready());
}

TEST_F(Dispatch, AHandlerThatThrowsStillAnswersOnce) {
  // The exception becomes one failure reply whose text is the exception's message.
  dispatcher_.add_async("broken", [](CommandCall) -> boost::asio::awaitable<core::Result<std::string>> {
    throw std::runtime_error("broken handler");
    co_return std::string("null");
  });
  // stderr is captured and discarded around the call.
  testing::internal::CaptureStderr();
  EXPECT_EQ(rejection("broken", json::object()), "broken handler");
  testing::internal::GetCapturedStderr();
}

// Reads each argument kind from one CommandCall. An integer can be read as a double, null or a
// missing key reads as nullopt for an optional, and range or type mismatches give the reader's
// text.
TEST(CommandCallArguments, EveryKindReadsItsJson) {
  test::TestApp app;
  const json args = {{"i", 7},         {"b", false},          {"s", "text"},
                     {"n", nullptr},    {"i32", -2147483648},  {"u32", 4294967295u},
                     {"u8", 255},       {"f", 2.5},            {"list", {"a", "b"}}};
  // The arguments are known to parse, so the result is dereferenced directly.
  const CommandCall call("cmd", *read_command_args(args.dump()), app.handle());
  EXPECT_EQ(call.arg<std::uint64_t>("i"), 7u);
  EXPECT_EQ(call.arg<bool>("b"), false);
  EXPECT_EQ(call.arg<std::string>("s"), "text");
  EXPECT_EQ(*call.arg<std::optional<std::string>>("s"), std::optional<std::string>("text"));
  EXPECT_EQ(*call.arg<std::optional<std::string>>("n"), std::nullopt);
  EXPECT_EQ(*call.arg<std::optional<std::string>>("absent"), std::nullopt);
  EXPECT_EQ(call.arg<std::int32_t>("i32"), -2147483648);
  EXPECT_EQ(call.arg<std::uint32_t>("u32"), 4294967295u);
  EXPECT_EQ(call.arg<std::uint8_t>("u8"), 255);
  EXPECT_EQ(call.arg<double>("f"), 2.5);
  EXPECT_EQ(call.arg<double>("i"), 7.0);
  EXPECT_EQ(call.arg<std::vector<std::string>>("list"), (std::vector<std::string>{"a", "b"}));

  EXPECT_EQ(call.arg<std::int32_t>("f").error(),
            "invalid args `f` for command `cmd`: invalid type: floating point `2.5`, expected i32");
  EXPECT_EQ(call.arg<std::uint8_t>("u32").error(),
            "invalid args `u32` for command `cmd`: invalid value: integer `4294967295`, expected u8");
  EXPECT_EQ(call.arg<std::optional<std::string>>("i").error(),
            "invalid args `i` for command `cmd`: invalid type: integer `7`, expected a string");
  // A string is not read as a list of strings.
  EXPECT_FALSE(call.arg<std::vector<std::string>>("s"));
  EXPECT_EQ(call.arg<bool>("absent").error(),
            "invalid args `absent` for command `cmd`: command cmd missing required key absent");
}

}  // namespace
}  // namespace tavrin::app
