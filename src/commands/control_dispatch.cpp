/*
 * Turns one control-port request line into its reply object. It parses the JSON, echoes the id,
 * checks the command name and the panel lock, then runs the command's body and wraps its outcome
 * as a result. Every early refusal still produces a reply.
 */
#include "commands/control_dispatch.hpp"

#include "app/app_state.hpp"
#include "commands/control_commands.hpp"
#include "core/answer_faults.hpp"
#include "core/json_reader.hpp"
#include "core/json_writer.hpp"


namespace tavrin::commands {

// The id is echoed as given, of any JSON type. It is null when the request had none, was not an
// object or failed to parse.
nlohmann::json control_result(nlohmann::json id, const core::Result<void>& outcome) {
  nlohmann::json out = {{"id", std::move(id)}, {"ok", outcome.has_value()}, {"type", "result"}};
  if (!outcome) out["error"] = outcome.error();
  return out;
}

boost::asio::awaitable<nlohmann::json> dispatch_control_command(std::shared_ptr<app::AppState> state,
                                                                std::string_view line) {
  auto request = core::parse_json(line);
  if (!request) co_return control_result(nullptr, core::fail("Bad JSON: " + request.error()));
  const bool is_object = request->is_object();
  nlohmann::json id = is_object && request->contains("id") ? (*request)["id"] : nlohmann::json(nullptr);
  if (!is_object || !request->contains("cmd") || !(*request)["cmd"].is_string())
    co_return control_result(std::move(id), core::fail(R"(Missing "cmd")"));
  const auto name = (*request)["cmd"].get<std::string>();
  const ControlCommand* command = find_control_command(name);
  // The lock is read once, as the name is matched.
  if (!(command && command->runs_while_locked) && state->panel_locked.load())
    co_return control_result(std::move(id), core::fail("The Tavrin panel is locked"));
  // This line is reached only when the panel is unlocked or the command may run while locked. On a
  // locked panel, an unknown name therefore gets the lock error instead.
  if (!command) co_return control_result(std::move(id), core::fail("Unknown command \"" + name + "\""));
  // A body that throws still gets its line an answer.
  auto running = core::answer_faults(command->body(*state, *request));
  const auto outcome = co_await std::move(running);
  co_return control_result(std::move(id), outcome);
}

boost::asio::awaitable<void> run_control_command(std::shared_ptr<app::AppState> state, std::string line,
                                                 std::shared_ptr<control::ReplyQueue> replies,
                                                 core::AsyncSemaphore::Permit permit) {
  const auto result = co_await dispatch_control_command(std::move(state), line);
  // The permit moves into the queued reply along with the text. It stays with that entry rather
  // than being dropped when the command finishes.
  replies->push({.text = core::write_json_compact(result), .permit = std::move(permit)});
}

}  // namespace tavrin::commands
