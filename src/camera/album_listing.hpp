// The card album's read-only side: how full the card is and what clips it
// holds, newest first.
#pragma once
#include "camera/album_request.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tavrin::camera {

struct AlbumInfo {
  bool present = false;
  std::uint32_t clipCount = 0;
  std::uint32_t pictureCount = 0;
  std::uint64_t totalBytes = 0;
  std::uint64_t freeBytes = 0;
  std::uint64_t secondsLeft = 0;
};

struct ClipEntry {
  std::string path;
  std::uint64_t durationMs = 0;
  std::uint64_t started = 0;  // seconds since 1970-01-01T00:00:00Z
  std::uint64_t size = 0;
  std::uint64_t previewSize = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t framerate = 0;
  std::string codec;
};

// The most clips one listing asks the camera for.
inline constexpr std::uint32_t kMostClipsListed = 200;

nlohmann::ordered_json to_json(const AlbumInfo& info);
nlohmann::ordered_json to_json(const ClipEntry& clip);

// The card from the camera's settings; the clip and picture counts only when
// a card is present. Sizes the camera gives in KiB are saturated at the
// largest byte count. Fails with get_album_json's texts.
boost::asio::awaitable<core::Result<AlbumInfo>> read_album_info(std::string host,
                                                                net::Duration timeout = kAlbumRequestTimeout);

// The file-list query for `count` clips (clamped to 1..200) from `offset`.
std::string album_list_path(std::uint32_t offset, std::uint32_t count);

// One element of the camera's file list, or none when it is not an object
// with a clip path. Numbers that are not non-negative integers read as 0.
std::optional<ClipEntry> read_clip_entry(const nlohmann::json& element);

// One page of the card's video clips in the camera's order; elements that are
// not clips are dropped. Fails with get_album_json's texts.
boost::asio::awaitable<core::Result<std::vector<ClipEntry>>> list_album_clips(
    std::string host, std::uint32_t offset, std::uint32_t count, net::Duration timeout = kAlbumRequestTimeout);

}  // namespace tavrin::camera
