/*
 * Builds NdiEngine and holds the free functions that change the operator's view choices. The
 * constructor fills missing options with the process log and with a sink that refuses every
 * page-channel message, so the page link always has a sink. The setters clamp their input, store
 * it in atomics and wake the status task. The lister and the task group are guarded by mutex_.
 */
#include "ndi/ndi_engine.hpp"

#include "ndi/ndi_log.hpp"
#include "ndi/preview_set.hpp"

#include <algorithm>

namespace tavrin::ndi {
namespace {

// Where the page's frame messages go when the program names no channel sink.
class RefusingSink final : public core::PageChannelSink {
 public:
  // Each send reports failure, so nothing sent to the page is counted as delivered.
  bool send_to_channel(core::PageChannelId, std::span<const std::uint8_t>) override { return false; }
  bool send_picture_to_channel(core::PageChannelId, std::uint8_t, std::span<const std::uint8_t>) override {
    return false;
  }
};

const char* layout_name(std::uint8_t layout) {
  switch (layout) {
    case 0: return "big picture";
    case 1: return "2x2 cameras 1-4";
    // Every value above 1 takes this name; set_ndi_layout clamps to 2 before calling.
    default: return "2x2 cameras 5-8";
  }
}

}  // namespace

NdiEngine::NdiEngine(std::shared_ptr<core::EventSink> shell, std::chrono::steady_clock::time_point base,
                     NdiEngineOptions options)
    : shell_(std::move(shell)),
      base_(base),
      log_(options.log ? *options.log : shared_ndi_log()),
      start_thread_(std::move(options.start_thread)),
      status_timing_(std::move(options.status_timing)),
      runtime_(std::move(options.runtime_search), log_),
      finder_(log_, options.finder_timing, {}, start_thread_),
      page_link_(std::make_shared<PageLink>(
          options.page_channels ? std::move(options.page_channels) : std::make_shared<RefusingSink>(), base, log_)) {}

NdiEngine::~NdiEngine() { end_ndi_preview(*this); }

std::uint64_t NdiEngine::millis_since_base(std::chrono::steady_clock::time_point now) const {
  // An instant at or before base gives 0, so a negative duration never reaches the unsigned cast.
  if (now <= base_) return 0;
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now - base_).count());
}

bool NdiEngine::set_channel_source_lister(ChannelSourceLister lister) {
  std::lock_guard lock(mutex_);
  // A second lister is refused and dropped when the call returns.
  if (lister_) return false;
  lister_ = std::move(lister);
  return true;
}

ChannelSourceLister NdiEngine::channel_source_lister() const {
  std::lock_guard lock(mutex_);
  // Returns a copy so the caller can invoke it after the lock is released.
  return lister_;
}

void NdiEngine::set_task_group(std::shared_ptr<core::TaskGroup> tasks, boost::asio::any_io_executor executor) {
  std::lock_guard lock(mutex_);
  tasks_ = std::move(tasks);
  executor_ = std::move(executor);
}

core::Result<std::shared_ptr<const NdiRuntime>> load_ndi_runtime(NdiEngine& engine) {
  return engine.runtime_cache().load();
}

core::Result<std::vector<NdiSource>> ensure_finder_and_list_sources(NdiEngine& engine) {
  auto runtime = load_ndi_runtime(engine);
  if (!runtime) return core::fail(runtime.error());
  return engine.finder().ensure_started_and_list(std::move(*runtime));
}

void wake_ndi_status(NdiEngine& engine) { engine.wake_signal().notify(); }

void set_ndi_selection(NdiEngine& engine, std::size_t index) {
  // The index is clamped to 7: an index of 12 stores 7.
  engine.selected_slot_.store(static_cast<std::uint8_t>(std::min<std::size_t>(index, 7)));
  wake_ndi_status(engine);
}

void set_ndi_layout(NdiEngine& engine, std::uint8_t layout) {
  layout = std::min<std::uint8_t>(layout, 2);
  // exchange returns the previous layout, so only a change is logged; the grid flag and the wake
  // still happen on every call.
  if (engine.layout_.exchange(layout) != layout) engine.log().append(std::string("layout: ") + layout_name(layout));
  // The grid flag is true for layouts 1 and 2.
  engine.grid()->store(layout != 0);
  wake_ndi_status(engine);
}

// Unlike selection and layout, peaking does not wake the status task.
void set_ndi_peaking(NdiEngine& engine, std::uint8_t level) { engine.peaking()->store(std::min<std::uint8_t>(level, 3)); }

void note_ndi_page_alive(NdiEngine& engine) { engine.page_link()->beat(); }

}  // namespace tavrin::ndi
