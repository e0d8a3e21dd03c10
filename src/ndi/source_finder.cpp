/*
 * Runs the NDI finder on its own thread and publishes what it sees. The first
 * ensure_started_and_list starts the thread. run then waits on the runtime, takes the announced
 * sources through take_sources and notes them in the address history. It logs only when the labels
 * or the left-out counts change, and swaps the list in under sources_mutex_. sources() hands out
 * copies under that mutex, and the destructor sets stopping_ and joins.
 */
#include "ndi/source_finder.hpp"

#include "ndi/ndi_log.hpp"


namespace tavrin::ndi {
namespace {

std::string join(const std::vector<std::string>& parts, std::string_view separator) {
  std::string out;
  for (std::size_t at = 0; at < parts.size(); ++at) {
    if (at > 0) out += separator;
    out += parts[at];
  }
  return out;
}

}  // namespace

SourceFinder::SourceFinder(const NdiLog& log, FinderTiming timing, FinderLimits limits, ThreadStarter start_thread)
    : log_(log),
      timing_(timing),
      limits_(limits),
      start_thread_(std::move(start_thread)),
      history_(limits.max_history_names) {}

SourceFinder::~SourceFinder() {
  // The loop tests stopping_ after each wait, so the join returns within about one pass_wait.
  stopping_.store(true);
  std::lock_guard lock(thread_mutex_);
  thread_.join();
}

core::Result<std::vector<NdiSource>> SourceFinder::ensure_started_and_list(std::shared_ptr<const NdiRuntime> runtime) {
  // The exchange lets one caller start the thread; the others go straight to the list.
  if (!started_.exchange(true)) {
    std::lock_guard lock(thread_mutex_);
    auto thread = start_thread_("ndi-find", [this, runtime = std::move(runtime)] { run(*runtime); });
    if (!thread) {
      // The next call tries again.
      started_.store(false);
      return core::fail(thread.error());
    }
    thread_ = std::move(*thread);
  }
  return sources();
}

std::vector<NdiSource> SourceFinder::sources() const {
  std::lock_guard lock(sources_mutex_);
  return sources_;
}

void SourceFinder::run(const NdiRuntime& runtime) {
  const lib::FindCreate settings{.show_local_sources = true, .groups = nullptr, .extra_ips = nullptr};
  lib::FindInstance finder = runtime.find_create_v2(&settings);
  if (finder == nullptr) {
    log_.append("finder: the NDI runtime would not start a finder");
    return;
  }
  log_.append("finder: running");
  const auto wait_ms = static_cast<std::uint32_t>(timing_.pass_wait.count());
  while (!stopping_.load()) {
    runtime.find_wait_for_sources(finder, wait_ms);
    // stopping_ is tested again after the wait so that a stop does not publish one more list.
    if (stopping_.load()) break;
    std::vector<NdiSource> found = take_sources(runtime, finder);
    history_.note(found);
    auto labels = describe_sources(found);
    if (labels != logged_labels_) {
      log_.append("finder: " + std::to_string(found.size()) + " source(s): " + join(labels, ", "));
      logged_labels_ = std::move(labels);
    }
    if (left_out_ != logged_left_out_) {
      log_.append("finder: left out " + std::to_string(left_out_.first) + " source(s) beyond the first " +
                  std::to_string(limits_.max_sources) + " and " + std::to_string(left_out_.second) +
                  " with a name or address longer than " + std::to_string(limits_.max_text_bytes) + " bytes");
      logged_left_out_ = left_out_;
    }
    // The lock covers only the swap; history and logging run without it.
    std::lock_guard lock(sources_mutex_);
    sources_ = std::move(found);
  }
}

std::vector<NdiSource> SourceFinder::take_sources(const NdiRuntime& runtime, lib::FindInstance finder) {
  std::uint32_t count = 0;
  const lib::Source* announced = runtime.find_get_current_sources(finder, &count);
  std::vector<NdiSource> found;
  std::size_t too_long = 0;
  for (std::uint32_t at = 0; announced != nullptr && at < count; ++at) {
    auto name = bounded_text_from_c_string(announced[at].name, limits_.max_text_bytes);
    auto url = bounded_text_from_c_string(announced[at].url, limits_.max_text_bytes);
    // A source with either text over max_text_bytes is dropped and counted, not shortened.
    if (!name || !url) {
      ++too_long;
      continue;
    }
    found.push_back({std::move(*name), std::move(*url)});
  }
  // Sorting before the cut decides which sources survive the limit: with 520 found and a maximum
  // of 512, the last 8 in sort order are left out.
  sort_sources(found);
  const std::size_t beyond = found.size() > limits_.max_sources ? found.size() - limits_.max_sources : 0;
  found.resize(found.size() - beyond);
  left_out_ = {beyond, too_long};
  return found;
}

}  // namespace tavrin::ndi
