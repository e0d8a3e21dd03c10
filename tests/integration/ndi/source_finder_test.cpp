#include "ndi/ndi_engine.hpp"
#include "ndi/ndi_log.hpp"
#include "ndi/source_finder.hpp"

#include "support/eventually.hpp"
#include "support/ndi_stand_in.hpp"
#include "support/recording_shell.hpp"

#include <gtest/gtest.h>

namespace tavrin::ndi {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using Labels = std::vector<std::string>;

// The log's lines without their stamps.
Labels log_lines(const fs::path& file) {
  // The first 8 characters of each line are taken as its stamp and dropped; a line of 8 or fewer
  // characters is kept whole.
  std::istringstream in(test::read_text_file(file));
  Labels lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line.size() > 8 ? line.substr(8) : line);
  return lines;
}

// On Linux each thread has a /proc/self/task/<id>/comm file holding its name followed by a
// newline.
bool thread_named(std::string_view name) {
  for (const auto& task : fs::directory_iterator("/proc/self/task"))
    if (test::read_text_file(task.path() / "comm") == std::string(name) + "\n") return true;
  return false;
}

class Finder : public ::testing::Test {
 protected:
  Finder() { log_.set_path(dir_.path() / "ndi.log"); }

  void start(json scenario, FinderLimits limits = {}) {
    stand_in_.emplace(std::move(scenario));
    runtime_cache_.emplace(RuntimeSearch{.program_folder = test::ndi_stand_in_folder("v6")}, log_);
    finder_.emplace(log_, FinderTiming{.pass_wait = std::chrono::milliseconds(50)}, limits);
    auto runtime = runtime_cache_->load();
    ASSERT_TRUE(runtime) << runtime.error();
    // What the finder's thread, just started, has found so far (a busy
    // machine may let it finish a pass first).
    auto first = finder_->ensure_started_and_list(*runtime);
    ASSERT_TRUE(first) << first.error();
  }
  Labels finder_lines() const {
    Labels out;
    for (auto& line : log_lines(dir_.path() / "ndi.log"))
      if (line.starts_with("finder: ")) out.push_back(line);
    return out;
  }
  bool logged(const std::string& line) const {
    // True once the line has appeared at least once among the finder's log lines, polled with the
    // default wait.
    return eventually([&] { return std::ranges::count(finder_lines(), line) > 0; });
  }
  static bool eventually(auto done) { return test::eventually(done); }

  test::TempDir dir_;
  NdiLog log_;
  // Held in optionals so start() can build them from each test's scenario, in the order declared
  // here.
  std::optional<test::NdiStandIn> stand_in_;
  std::optional<RuntimeCache> runtime_cache_;
  std::optional<SourceFinder> finder_;  // destroyed first: it joins its thread
};

TEST_F(Finder, ListsTheSourcesSortedAndLogsOnlyChanges) {
  // Source lists take effect at 0, 100, 300 and 500 ms after the finder starts.
  start({{"sources",
          {{{"afterMs", 0}, {"list", json::array()}},
           {{"afterMs", 100}, {"list", {{{"name", "cam B"}, {"url", "10.0.0.2:5961"}}, {{"name", "Cam a"}, {"url", ""}}}}},
           {{"afterMs", 300}, {"list", {{{"name", "cam B"}, {"url", "10.0.0.3:5961"}}}}},
           {{"afterMs", 500}, {"list", json::array()}}}}});
  // The first, empty pass matches the empty list of labels that nothing logged yet.
  ASSERT_TRUE(eventually([&] { return finder_lines().size() == 4; })) << ::testing::PrintToString(finder_lines());
  // Four lines: "running", then one line per change. Sources are listed by name, so "Cam a" comes
  // before "cam B", each written as "name @ url" and joined by ", ".
  EXPECT_EQ(finder_lines(), (Labels{"finder: running", "finder: 2 source(s): Cam a @ , cam B @ 10.0.0.2:5961",
                                    "finder: 1 source(s): cam B @ 10.0.0.3:5961", "finder: 0 source(s): "}));
  // The last pass at 500 ms left no sources.
  EXPECT_TRUE(finder_->sources().empty());
  // The history keeps a name that has left, and ignores empty addresses.
  EXPECT_EQ(finder_->address_history().addresses("cam B"), (Labels{"10.0.0.2:5961", "10.0.0.3:5961"}));
  EXPECT_TRUE(finder_->address_history().addresses("Cam a").empty());
  EXPECT_TRUE(thread_named("ndi-find"));
  // The finder is created once, locally, with no groups and no extra settings, and every wait
  // after that uses the 50 ms pass wait.
  EXPECT_EQ(stand_in_->count_calls("NDIlib_find_create_v2 local=1 groups=null extra=null"), 1u);
  for (const auto& call : stand_in_->calls()) {
    if (call.starts_with("NDIlib_find_wait_for_sources")) {
      EXPECT_EQ(call, "NDIlib_find_wait_for_sources 50");
    }
  }
}

TEST_F(Finder, MissingBadAndOverlongTextsAndTooManySources) {
  // The limits allow 3 sources and 8 bytes per text. One name arrives as bytes that are not valid
  // UTF-8, and some names and urls are null.
  start({{"sources",
          {{{"afterMs", 0},
            {"list",
             {{{"nameHex", "41ff"}, {"url", nullptr}},
              {{"name", nullptr}, {"url", "h:1"}},
              {{"name", std::string(9, 'x')}, {"url", ""}},
              {{"name", "c"}, {"url", ""}},
              {{"name", "b"}, {"url", "x"}},
              {{"name", "a"}, {"url", std::string(9, '1')}}}}}}}},
        FinderLimits{.max_sources = 3, .max_text_bytes = 8, .max_history_names = 8});
  // Of six entries, the 9-byte name and the 9-byte url are dropped as too long. Nulls become empty
  // text and the bad byte becomes U+FFFD. Sorted, that leaves "", "A…", "b", "c", and "c" falls
  // beyond the first 3.
  ASSERT_TRUE(eventually([&] { return finder_->sources().size() == 3; }));
  EXPECT_EQ(finder_->sources(), (std::vector<NdiSource>{{"", "h:1"}, {"A\xEF\xBF\xBD", ""}, {"b", "x"}}));
  EXPECT_TRUE(logged("finder: 3 source(s):  @ h:1, A\xEF\xBF\xBD @ , b @ x"));
  EXPECT_TRUE(logged("finder: left out 1 source(s) beyond the first 3 and 2 with a name or address longer than 8 bytes"));
  // An empty name still has an address history.
  EXPECT_EQ(finder_->address_history().addresses(""), Labels{"h:1"});
}

TEST_F(Finder, ARefusedFinderIsLoggedAndNeverRetried) {
  start({{"finderFails", true}});
  EXPECT_TRUE(logged("finder: the NDI runtime would not start a finder"));
  // A later call succeeds with an empty list instead of creating the finder again, so the create
  // count stays at one.
  auto again = finder_->ensure_started_and_list(runtime_cache_->load().value());
  ASSERT_TRUE(again);
  EXPECT_TRUE(again->empty());
  EXPECT_EQ(stand_in_->count_calls("NDIlib_find_create_v2"), 1u);
}

TEST(EnsureFinderAndListSources, TheRuntimesErrorAndNoFinderWithoutIt) {
  test::TempDir dir;
  test::NdiStandIn stand_in;
  // The runtime search points at an empty temp folder, so loading the runtime fails.
  NdiEngine engine(std::make_shared<test::RecordingShell>(), std::chrono::steady_clock::now(),
                   NdiEngineOptions{.runtime_search = {.program_folder = dir.path()}});
  auto listed = ensure_finder_and_list_sources(engine);
  ASSERT_FALSE(listed);
  EXPECT_TRUE(listed.error().starts_with("The NDI runtime was not found (not in any of ")) << listed.error();
  // No finder thread is left running. Threads from the earlier tests have been joined, because
  // each fixture's finder joins its thread when destroyed.
  EXPECT_FALSE(thread_named("ndi-find"));
}

}  // namespace
}  // namespace tavrin::ndi
