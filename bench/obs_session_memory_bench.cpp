// The heap one OBS connection's protocol logic holds while its peer answers
// little or nothing: a thousand program cuts (each asks for a scene list), a
// thousand cuts whose lists are all answered, and one scene list as large as
// a message may be, full of groups (each asks for the group's list). Counters:
// the bytes in use beyond those before the session was made (glibc's
// mallinfo2), the pending requests and the requests sent.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <string>

#include <nlohmann/json.hpp>

#include "tally/obs_session.hpp"
#include "tally/obs_tally.hpp"

namespace {

using namespace tavrin;
using nlohmann::json;

std::size_t heap_in_use() { return mallinfo2().uordblks; }

std::string cut(int n) {
  return json{{"op", 5}, {"d", {{"eventType", "CurrentProgramSceneChanged"}, {"eventData", {{"sceneName", "S" + std::to_string(n)}}}}}}
      .dump();
}

std::string list_answer(std::uint64_t request, const json& items) {
  return json{{"op", 7},
              {"d", {{"requestType", "GetSceneItemList"}, {"requestId", "tavrin-" + std::to_string(request)},
                     {"responseData", {{"sceneItems", items}}}}}}
      .dump();
}

// Runs `drive` on a fresh identified session and reports what it holds after.
template <typename Drive>
void measure(benchmark::State& state, Drive drive) {
  std::size_t held = 0;
  std::size_t pending = 0;
  std::size_t sent = 0;
  for (auto _ : state) {
    const auto before = heap_in_use();
    tally::ObsSession session("");
    tally::handle_obs_message(session, R"({"op":2,"d":{}})");
    drive(session);
    held = heap_in_use() - before;
    pending = session.pending_requests.size();
    sent = session.request_counter;
    benchmark::DoNotOptimize(session);
  }
  state.counters["heap_bytes"] = static_cast<double>(held);
  state.counters["pending"] = static_cast<double>(pending);
  state.counters["sent"] = static_cast<double>(sent);
}

void BM_UnansweredCuts(benchmark::State& state) {
  measure(state, [](tally::ObsSession& session) {
    for (int n = 0; n < 1000; ++n) tally::handle_obs_message(session, cut(n));
  });
}

void BM_AnsweredCuts(benchmark::State& state) {
  const json items = json::array({{{"sourceName", "Cam"}, {"sceneItemEnabled", true}}});
  measure(state, [&](tally::ObsSession& session) {
    for (int n = 0; n < 1000; ++n) {
      tally::handle_obs_message(session, cut(n));
      tally::handle_obs_message(session, list_answer(session.request_counter, items));
    }
  });
}

void BM_SceneListFullOfGroups(benchmark::State& state) {
  json items = json::array();
  std::string answer;
  for (int n = 0;; ++n) {
    items.push_back({{"sourceName", "Group " + std::to_string(n)}, {"sceneItemEnabled", true}, {"isGroup", true}});
    if (n % 1000 == 0 && list_answer(3, items).size() > tally::kObsMessageLimit) break;
  }
  items.erase(items.end() - 1000, items.end());
  answer = list_answer(3, items);
  state.counters["groups"] = static_cast<double>(items.size());
  measure(state, [&](tally::ObsSession& session) {
    tally::handle_obs_message(session, R"({"op":7,"d":{"requestType":"GetCurrentProgramScene","requestId":"tavrin-1",)"
                                       R"("responseData":{"currentProgramSceneName":"S"}}})");
    tally::handle_obs_message(session, answer);
  });
}

BENCHMARK(BM_UnansweredCuts)->Iterations(1);
BENCHMARK(BM_AnsweredCuts)->Iterations(1);
BENCHMARK(BM_SceneListFullOfGroups)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
