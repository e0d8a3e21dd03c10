// The NDI runtime library, loaded on first need and kept for the life of the
// process, with the entry points the program calls.
#pragma once
#include "core/result.hpp"
#include "ndi/ndi_lib.hpp"
#include "ndi/runtime_search.hpp"
#include "platform/dynamic_library.hpp"

#include <memory>
#include <mutex>

namespace tavrin::ndi {

class NdiLog;

// Immutable once loaded; shared by every NDI user. The library stays loaded
// until the process ends, whoever still holds this.
struct NdiRuntime {
  platform::DynamicLibrary module;
  lib::FindCreateV2Fn* find_create_v2;
  lib::FindWaitForSourcesFn* find_wait_for_sources;
  lib::FindGetCurrentSourcesFn* find_get_current_sources;
  lib::RecvCreateV3Fn* recv_create_v3;
  lib::RecvDestroyFn* recv_destroy;
  lib::RecvConnectFn* recv_connect;
  lib::RecvCaptureV3Fn* recv_capture_v3;
  lib::RecvFreeVideoV2Fn* recv_free_video_v2;
  lib::RecvFreeAudioV3Fn* recv_free_audio_v3;
};

// The address of the exported function `name`, or "the NDI runtime has no
// {name}: {the loader's text}".
core::Result<void*> resolve_ndi_entry_point(const platform::DynamicLibrary& module, const char* name);

// Loads the runtime from the first candidate place that has it, initialises it
// and resolves its entry points. The places tried and the outcome go to `log`.
// Blocking: folder searches and library loads.
core::Result<std::shared_ptr<const NdiRuntime>> load_runtime_library(const RuntimeSearch& search, const NdiLog& log);

// The runtime once it has loaded. A failed load is not remembered: the next
// call searches again.
class RuntimeCache {
 public:
  RuntimeCache(RuntimeSearch search, const NdiLog& log) : search_(std::move(search)), log_(log) {}

  // The cached runtime, or a new load of it. Concurrent callers wait for the
  // load in progress. Blocking.
  core::Result<std::shared_ptr<const NdiRuntime>> load();

 private:
  const RuntimeSearch search_;
  const NdiLog& log_;
  std::mutex mutex_;
  std::shared_ptr<const NdiRuntime> runtime_;
};

}  // namespace tavrin::ndi
