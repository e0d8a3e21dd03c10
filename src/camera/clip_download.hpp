// Copying one clip, or its low-resolution copy, from a camera's card into a
// folder: streamed into "<destination>.part", then given its name once whole.
#pragma once
#include "core/result.hpp"
#include "net/http_client.hpp"

#include <boost/asio/awaitable.hpp>
#include <boost/asio/thread_pool.hpp>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace tavrin::camera {

struct ClipDownloadTiming {
  net::Duration head = std::chrono::seconds(20);   // from the request's start until the answer's head is in
  net::Duration piece = std::chrono::seconds(20);  // each wait for a piece of the body
  net::Duration progress = std::chrono::milliseconds(200);  // least time between two progress reports
};

struct ClipDownload {
  std::string host;
  std::string path;  // the clip's card path
  bool preview = false;
  std::filesystem::path dir;
  std::optional<std::string> name;  // the wanted file name without extension
};

// Told the bytes copied so far and the announced length (0 when none); the
// last report, once the file has its name, gives the copied bytes twice.
using ClipProgress = std::function<void(std::uint64_t done, std::uint64_t total)>;

// Copies the clip and gives the saved file's path. File work runs on `pool`.
// A failure leaves nothing behind, but for a failed rename, which leaves the
// whole ".part" file.
boost::asio::awaitable<core::Result<std::string>> download_clip(ClipDownload download, boost::asio::thread_pool& pool,
                                                                ClipProgress progress, ClipDownloadTiming timing = {});

}  // namespace tavrin::camera
