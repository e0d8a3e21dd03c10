/*
 * Finds, loads and starts the NDI runtime. load_runtime_library tries the places from
 * runtime_candidates in order, and the first that opens as a dynamic library goes to
 * start_runtime. start_runtime calls the runtime's initialise entry, resolves the other entry
 * points into an NdiRuntime and pins the library until exit. When no place opens, every place
 * tried is logged, and the error names the first existing file that would not load, if there is
 * one. RuntimeCache wraps this under a mutex so that one successful load is shared by all callers.
 */
#include "ndi/ndi_runtime.hpp"

#include "core/unicode.hpp"
#include "ndi/ndi_log.hpp"

#include <string>
#include <system_error>
#include <vector>

namespace tavrin::ndi {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kToolsAddress = "https://ndi.video/tools/";

// A path whose bytes are not UTF-8 still gives printable text.
std::string path_text(const fs::path& path) { return core::decode_utf8_lossy(path.native()); }

bool names_regular_file(const fs::path& path) {
  std::error_code error;
  // The error_code overload gives false for a missing or unreadable path instead of throwing.
  return fs::is_regular_file(path, error);
}

// The loader's text without the path it usually starts with, which the
// message names already.
std::string loader_reason(const std::string& place, const std::string& text) {
  // Example: place "/x/libndi.so" and text "/x/libndi.so: wrong ELF class" give "wrong ELF class".
  // Text without that prefix is returned whole.
  const std::string prefix = place + ": ";
  return text.starts_with(prefix) ? text.substr(prefix.size()) : text;
}

template <typename F>
core::Result<void> resolve_into(const platform::DynamicLibrary& module, const char* name, F*& out) {
  auto address = resolve_ndi_entry_point(module, name);
  if (!address) return core::fail(address.error());
  // The exported address is cast to the entry point's declared function type F.
  out = reinterpret_cast<F*>(*address);
  return {};
}

core::Result<std::shared_ptr<const NdiRuntime>> start_runtime(platform::DynamicLibrary module) {
  auto initialize = resolve_ndi_entry_point(module, "NDIlib_initialize");
  if (!initialize) return core::fail(initialize.error());
  // A false return stops here, before any other entry point is resolved.
  if (!reinterpret_cast<lib::InitializeFn*>(*initialize)())
    return core::fail("NDI cannot run on this computer (its CPU is not supported).");
  NdiRuntime runtime{};
  // Every element of the list is built before the loop runs, so all symbols are looked up, and the
  // error reported is the first failure in this order.
  for (auto resolved : {
           resolve_into(module, "NDIlib_find_create_v2", runtime.find_create_v2),
           resolve_into(module, "NDIlib_find_wait_for_sources", runtime.find_wait_for_sources),
           resolve_into(module, "NDIlib_find_get_current_sources", runtime.find_get_current_sources),
           resolve_into(module, "NDIlib_recv_create_v3", runtime.recv_create_v3),
           resolve_into(module, "NDIlib_recv_destroy", runtime.recv_destroy),
           resolve_into(module, "NDIlib_recv_connect", runtime.recv_connect),
           resolve_into(module, "NDIlib_recv_capture_v3", runtime.recv_capture_v3),
           resolve_into(module, "NDIlib_recv_free_video_v2", runtime.recv_free_video_v2),
           resolve_into(module, "NDIlib_recv_free_audio_v3", runtime.recv_free_audio_v3),
       })
    if (!resolved) return core::fail(resolved.error());
  // The runtime's own threads (the finder's among them) outlive every holder:
  // unloading it under them would crash the process.
  module.keep_until_exit();
  // The module is moved into the runtime only after it has been pinned.
  runtime.module = std::move(module);
  return std::make_shared<const NdiRuntime>(std::move(runtime));
}

}  // namespace

core::Result<void*> resolve_ndi_entry_point(const platform::DynamicLibrary& module, const char* name) {
  auto address = module.symbol(name);
  if (!address) return core::fail("the NDI runtime has no " + std::string(name) + ": " + address.error());
  return *address;
}

core::Result<std::shared_ptr<const NdiRuntime>> load_runtime_library(const RuntimeSearch& search, const NdiLog& log) {
  std::vector<std::string> tried;
  std::optional<std::string> detail;
  for (const auto& candidate : runtime_candidates(search)) {
    // The first candidate that opens ends the search. If it then fails to start, that failure is
    // returned and later candidates are not tried.
    auto module = platform::DynamicLibrary::open(candidate);
    if (module) {
      log.append("NDI runtime loaded from " + path_text(candidate));
      return start_runtime(std::move(*module));
    }
    std::string place = path_text(candidate);
    // Only the first candidate that exists as a regular file yet failed to load supplies the
    // detail; candidates that are not there are only listed.
    if (!detail && names_regular_file(candidate))
      detail = place + ": " + loader_reason(candidate.native(), module.error());
    tried.push_back(std::move(place));
  }
  for (const auto& place : tried) log.append("NDI runtime: no good at " + place);
  // Example: three places, none of them a file, give "not in any of the 3 places looked, including
  // " followed by the first place.
  const std::string places = detail ? "found but would not load — " + *detail
                                    : "not in any of the " + std::to_string(tried.size()) +
                                          " places looked, including " + tried.front();
  log.append("NDI runtime not found: " + places);
  return core::fail("The NDI runtime was not found (" + places + "). Install NDI Tools from " +
                    std::string(kToolsAddress) + ", then reopen the NDI layout.");
}

core::Result<std::shared_ptr<const NdiRuntime>> RuntimeCache::load() {
  std::lock_guard lock(mutex_);
  // The lock is held through the load below, so concurrent callers wait and then receive the same
  // shared runtime.
  if (runtime_) return runtime_;
  auto loaded = load_runtime_library(search_, log_);
  // A failure is only returned, not stored, so the next call searches again.
  if (loaded) runtime_ = *loaded;
  return loaded;
}

}  // namespace tavrin::ndi
