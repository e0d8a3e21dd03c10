/*
 * Reads the camera card's state and its clip list through get_album_json and turns the replies
 * into AlbumInfo and ClipEntry values, which to_json writes back out. read_album_info makes two
 * GETs, and asks for the counts only when a card is present. list_album_clips makes one GET built
 * by album_list_path and keeps the elements that read_clip_entry accepts. Missing or odd members
 * read as null through member, so a malformed reply gives zeros, empty strings or dropped
 * elements; only the requests themselves fail.
 */
#include "camera/album_listing.hpp"

#include "camera/clip_path.hpp"
#include "camera/json_count.hpp"

#include <algorithm>
#include <string>
#include <limits>

namespace tavrin::camera {
namespace {

constexpr std::uint64_t kKibibyte = 1024;

// The camera counts card space in KiB.
std::uint64_t kibibytes_to_bytes(std::uint64_t kibibytes) {
  // Multiplying above this quotient would wrap, so such values saturate. kLargest / 1024 is
  // 18014398509481983, and that many KiB still converts, while 18014398509481984 KiB returns
  // kLargest.
  constexpr std::uint64_t kLargest = std::numeric_limits<std::uint64_t>::max();
  return kibibytes > kLargest / kKibibyte ? kLargest : kibibytes * kKibibyte;
}

// Keeps only the low 32 bits, so 4294967297 (2^32 + 1) reads as 1.
std::uint32_t low_32_bits(std::uint64_t value) { return static_cast<std::uint32_t>(value); }

// Returns a reference to one static null value when `object` is not an object or lacks `key`, so
// callers can test types without checking for absence.
const nlohmann::json& member(const nlohmann::json& object, std::string_view key) {
  static const nlohmann::json kAbsent;
  if (!object.is_object()) return kAbsent;
  const auto found = object.find(key);
  return found == object.end() ? kAbsent : *found;
}

}  // namespace

// ordered_json keeps the keys in the order written here.
nlohmann::ordered_json to_json(const AlbumInfo& info) {
  return {{"present", info.present},         {"clipCount", info.clipCount}, {"pictureCount", info.pictureCount},
          {"totalBytes", info.totalBytes},   {"freeBytes", info.freeBytes}, {"secondsLeft", info.secondsLeft}};
}

nlohmann::ordered_json to_json(const ClipEntry& clip) {
  return {{"path", clip.path},   {"durationMs", clip.durationMs}, {"started", clip.started},
          {"size", clip.size},   {"previewSize", clip.previewSize}, {"width", clip.width},
          {"height", clip.height}, {"framerate", clip.framerate},   {"codec", clip.codec}};
}

boost::asio::awaitable<core::Result<AlbumInfo>> read_album_info(std::string host, net::Duration timeout) {
  auto settings = co_await get_album_json(host, "/camera/sdk/setting_info", timeout);
  if (!settings) co_return std::unexpected(std::move(settings.error()));
  // An absent or non-object "sdcard" becomes null, so every count below reads 0 and the card
  // counts as absent.
  const nlohmann::json& sdcard = member(*settings, "sdcard");
  // A card counts as present only with a status of at least 1 and a nonzero total; status 1 with
  // total 0 counts as absent.
  AlbumInfo info{.present = json_count(sdcard, "status") >= 1 && json_count(sdcard, "total") >= 1,
                 .totalBytes = kibibytes_to_bytes(json_count(sdcard, "total")),
                 .freeBytes = kibibytes_to_bytes(json_count(sdcard, "available")),
                 .secondsLeft = json_count(sdcard, "avail_time")};
  // Without a card the second request is skipped, and clipCount and pictureCount stay 0.
  if (!info.present) co_return info;
  auto counts = co_await get_album_json(host, "/camera/album/info", timeout);
  if (!counts) co_return std::unexpected(std::move(counts.error()));
  info.clipCount = low_32_bits(json_count(*counts, "video_cnt"));
  info.pictureCount = low_32_bits(json_count(*counts, "picture_cnt"));
  co_return info;
}

// Offset 40 with count 500 gives
// "/camera/album/filelist?offset=40&count=200&seek=newest&filter=video", and a count of 0 asks for
// 1.
std::string album_list_path(std::uint32_t offset, std::uint32_t count) {
  return "/camera/album/filelist?offset=" + std::to_string(offset) +
         "&count=" + std::to_string(std::clamp<std::uint32_t>(count, 1, kMostClipsListed)) +
         "&seek=newest&filter=video";
}

std::optional<ClipEntry> read_clip_entry(const nlohmann::json& element) {
  const nlohmann::json& path = member(element, "path");
  // A non-string path or one that is not a clip path drops the element; get_ref checks the string
  // in place.
  if (!path.is_string() || !is_clip_path(path.get_ref<const std::string&>())) return std::nullopt;
  const nlohmann::json& codec = member(element, "codec");
  return ClipEntry{.path = path.get<std::string>(),
                   .durationMs = json_count(element, "duration"),
                   .started = json_count(element, "ctime"),
                   .size = json_count(element, "size"),
                   .previewSize = json_count(element, "lrv_size"),
                   .width = low_32_bits(json_count(element, "width")),
                   .height = low_32_bits(json_count(element, "height")),
                   .framerate = low_32_bits(json_count(element, "framerate")),
                   .codec = codec.is_string() ? codec.get<std::string>() : std::string()};
}

boost::asio::awaitable<core::Result<std::vector<ClipEntry>>> list_album_clips(std::string host, std::uint32_t offset,
                                                                              std::uint32_t count,
                                                                              net::Duration timeout) {
  auto listing = co_await get_album_json(host, album_list_path(offset, count), timeout);
  if (!listing) co_return std::unexpected(std::move(listing.error()));
  std::vector<ClipEntry> clips;
  // A reply without an array "filelist" is an empty page, not a failure.
  const nlohmann::json& files = member(*listing, "filelist");
  if (!files.is_array()) co_return clips;
  for (const auto& element : files) {
    if (auto clip = read_clip_entry(element)) clips.push_back(std::move(*clip));
  }
  co_return clips;
}

}  // namespace tavrin::camera
