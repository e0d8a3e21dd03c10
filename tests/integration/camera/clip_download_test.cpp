// Clips copied from a stand-in Tail 2's card into a folder.
#include "camera/clip_download.hpp"
#include "core/runtime.hpp"
#include "peers/tail2_camera.hpp"
#include "support/eventually.hpp"
#include "support/run_async.hpp"
#include "support/test_support.hpp"
#include "support/text_files.hpp"

#include <gtest/gtest.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/use_future.hpp>

#include <algorithm>
#include <future>
#include <mutex>

namespace tavrin::camera {
namespace {

using namespace std::chrono_literals;
using test::StandInClip;
using test::Tail2Camera;

// kClip is the clip's path on the card as callers give it. kClipFile is the album path the camera
// serves it under. The preview copy lives in the LRV subfolder of the same album, as the name test
// shows.
const std::string kClip = "100MEDIA/VID_0001.MP4";
const std::string kClipFile = "/camera/album/SD/0/" + kClip;

// One progress callback, stamped when the test received it.
struct Report {
  std::uint64_t done;
  std::uint64_t total;
  std::chrono::steady_clock::time_point when;
};

// Progress arrives from the runtime's threads while the test body reads it, so reports_ is guarded
// by mutex_.
class ClipDownloads : public ::testing::Test {
 protected:
  // Builds a request aimed at the fixture camera and folder; `name` replaces the file name taken
  // from the clip.
  ClipDownload clip(std::string path = kClip, bool preview = false, std::optional<std::string> name = std::nullopt) {
    return {.host = camera_.host(), .path = std::move(path), .preview = preview, .dir = dir_.path(), .name = name};
  }

  // Spawns download_clip on the runtime with runtime_.blocking() and returns a future. The
  // progress lambda captures `this`, so every test waits on the future before the fixture is torn
  // down.
  std::future<core::Result<std::string>> start(ClipDownload download, ClipDownloadTiming timing = {}) {
    auto progress = [this](std::uint64_t done, std::uint64_t total) {
      std::lock_guard lock(mutex_);
      reports_.push_back({done, total, std::chrono::steady_clock::now()});
    };
    return boost::asio::co_spawn(runtime_.executor(),
                                 download_clip(std::move(download), runtime_.blocking(), progress, timing),
                                 boost::asio::use_future);
  }

  // If 60 s pass, the EXPECT records a failure, but get() still blocks until the download ends.
  core::Result<std::string> download(ClipDownload download, ClipDownloadTiming timing = {}) {
    auto done = start(std::move(download), timing);
    EXPECT_EQ(done.wait_for(60s), std::future_status::ready);
    return done.get();
  }

  // Returns a copy made under the lock, so callers can iterate it without holding the mutex.
  std::vector<Report> reports() {
    std::lock_guard lock(mutex_);
    return reports_;
  }

  // The folder's file names, sorted.
  std::vector<std::string> files() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) names.push_back(entry.path().filename());
    std::ranges::sort(names);
    return names;
  }

  // Whether the file holds the stand-in's made-up bytes, `size` of them.
  static bool holds_clip(const std::filesystem::path& path, std::uint64_t size) {
    const std::string bytes = test::read_text_file(path);
    if (bytes.size() != size) return false;
    for (std::uint64_t i = 0; i < size; ++i)
      if (bytes[i] != test::clip_byte(i)) return false;
    return true;
  }

  // The full path string, in the form the download returns for a saved file.
  std::string saved(const std::string& name) const { return (dir_.path() / name).string(); }

  // Destroyed in reverse order: the runtime stops before the camera goes away and before the
  // folder is removed.
  test::TempDir dir_;
  Tail2Camera camera_;
  core::Runtime runtime_{2};
  std::mutex mutex_;
  std::vector<Report> reports_;
};

// 50 MiB sent in 256 KiB pieces every 4 ms is 200 pieces, at least 800 ms of sending, so several
// progress reports are spaced out.
TEST_F(ClipDownloads, ALargeClipArrivesWholeWithSparseProgress) {
  constexpr std::uint64_t kSize = 50 * 1024 * 1024;
  camera_.album().put(kClipFile, {.size = kSize, .piece = 256 * 1024, .pace = 4ms});
  EXPECT_EQ(download(clip()), saved("VID_0001.MP4"));
  EXPECT_TRUE(holds_clip(dir_.path() / "VID_0001.MP4", kSize));
  EXPECT_EQ(files(), std::vector<std::string>{"VID_0001.MP4"});
  const auto seen = reports();
  ASSERT_GE(seen.size(), 2u);
  // Only the inner reports are checked: the first has no predecessor, and the final one may follow
  // its predecessor closely.
  for (std::size_t i = 1; i + 1 < seen.size(); ++i) {
    // Stamped here a moment after the download's own clock reading.
    EXPECT_GE(seen[i].when - seen[i - 1].when, 190ms) << i;
    EXPECT_EQ(seen[i].total, kSize);
    EXPECT_GT(seen[i].done, seen[i - 1].done);
  }
  // The last report is the whole file, with done equal to total.
  EXPECT_EQ(seen.back().done, kSize);
  EXPECT_EQ(seen.back().total, kSize);
}

// Existing "VID_0001.MP4" and "VID_0001 2.MP4" push the copy to " 3". A preview is fetched from
// the LRV path and saved with "_720p", 300 bytes long. The wish " ..My:Clip/1.. " loses its outer
// spaces and dots, has ':' and '/' turned into '-', and keeps the clip's ".MP4".
TEST_F(ClipDownloads, TheNameAndTheFileFollowTheWish) {
  camera_.album().put(kClipFile, {.size = 1000});
  camera_.album().put("/camera/album/SD/0/LRV/" + kClip, {.size = 300});
  test::write_text_file(dir_.path() / "VID_0001.MP4", "mine");
  test::write_text_file(dir_.path() / "VID_0001 2.MP4", "mine");
  EXPECT_EQ(download(clip()), saved("VID_0001 3.MP4"));
  EXPECT_EQ(download(clip(kClip, true)), saved("VID_0001_720p.MP4"));
  EXPECT_TRUE(holds_clip(dir_.path() / "VID_0001_720p.MP4", 300));
  EXPECT_EQ(download(clip(kClip, false, " ..My:Clip/1.. ")), saved("My-Clip-1.MP4"));
  // 120 characters of three bytes each: cut between characters to fit a
  // Linux file name with its ".part" and a number.
  std::string wide;
  for (int i = 0; i < 120; ++i) wide += "\xE8\xAA\x9E";
  // 78 characters of 3 bytes give 234 bytes. The second download keeps the same cut and adds " 2",
  // rather than cutting further.
  const std::string cut = wide.substr(0, 78 * 3);
  EXPECT_EQ(download(clip(kClip, false, wide)), saved(cut + ".MP4"));
  EXPECT_EQ(download(clip(kClip, false, wide)), saved(cut + " 2.MP4"));
  EXPECT_TRUE(holds_clip(dir_.path() / (cut + " 2.MP4"), 1000));
  // The user's own file with the clip's name keeps its "mine" content.
  EXPECT_EQ(test::read_text_file(dir_.path() / "VID_0001.MP4"), "mine");
  const auto seen = reports();
  // The preview download reported 300 of 300, so the total follows the preview's size and not the
  // full clip's 1000.
  EXPECT_TRUE(std::ranges::any_of(seen, [](const Report& r) { return r.done == 300 && r.total == 300; }));
}

// With no length the total is unknown, so early reports carry total 0. A 1 ms progress interval
// against 30 ms pieces makes several reports certain. At the end the total is set to the bytes
// received, 3 MiB.
TEST_F(ClipDownloads, AClipWithoutALengthReportsNoTotalUntilTheEnd) {
  camera_.album().put(kClipFile, {.size = 3 * 1024 * 1024, .pace = 30ms, .no_length = true});
  ClipDownloadTiming timing;
  timing.progress = 1ms;
  ASSERT_TRUE(download(clip(), timing));
  const auto seen = reports();
  ASSERT_GE(seen.size(), 2u);
  EXPECT_EQ(seen.front().total, 0u);
  EXPECT_EQ(seen.back().done, 3u * 1024 * 1024);
  EXPECT_EQ(seen.back().total, 3u * 1024 * 1024);
}

// Both downloads run at once and must pick different names, each with a whole copy.
TEST_F(ClipDownloads, TwoDownloadsOfOneClipMakeTwoWholeFiles) {
  constexpr std::uint64_t kSize = 4 * 1024 * 1024;
  camera_.album().put(kClipFile, {.size = kSize, .pace = 2ms});
  auto first = start(clip());
  auto second = start(clip());
  ASSERT_EQ(first.wait_for(60s), std::future_status::ready);
  ASSERT_EQ(second.wait_for(60s), std::future_status::ready);
  std::vector<std::string> saved_as{*first.get(), *second.get()};
  // Sorted because either download may finish first. "VID_0001 2.MP4" sorts first because a space
  // (0x20) comes before '.' (0x2E).
  std::ranges::sort(saved_as);
  EXPECT_EQ(saved_as, (std::vector<std::string>{saved("VID_0001 2.MP4"), saved("VID_0001.MP4")}));
  EXPECT_TRUE(holds_clip(dir_.path() / "VID_0001.MP4", kSize));
  EXPECT_TRUE(holds_clip(dir_.path() / "VID_0001 2.MP4", kSize));
}

// 2 MiB in 64 KiB pieces at 50 ms is 32 pieces, about 1.6 s, which leaves time to create the
// target name while the ".part" file is still being written.
TEST_F(ClipDownloads, AFileThatAppearsMeanwhileIsKept) {
  camera_.album().put(kClipFile, {.size = 2 * 1024 * 1024, .piece = 64 * 1024, .pace = 50ms});
  auto running = start(clip());
  const auto part = dir_.path() / "VID_0001.MP4.part";
  // The ".part" file existing shows the download has begun writing under the plain name.
  ASSERT_TRUE(test::eventually([&] { return std::filesystem::exists(part); }));
  test::write_text_file(dir_.path() / "VID_0001.MP4", "theirs");
  ASSERT_EQ(running.wait_for(60s), std::future_status::ready);
  // The final name is chosen when the copy completes, so the file that appeared meanwhile is kept
  // and the clip becomes " 2".
  EXPECT_EQ(running.get(), saved("VID_0001 2.MP4"));
  EXPECT_EQ(test::read_text_file(dir_.path() / "VID_0001.MP4"), "theirs");
  EXPECT_EQ(files(), (std::vector<std::string>{"VID_0001 2.MP4", "VID_0001.MP4"}));
}

// The short head and piece timeouts make stalls fail quickly. Each failure here has its own
// message: a stall after 600 bytes, 600 of an announced 1000 bytes, a silent preview, and a clip
// the camera lacks (404).
TEST_F(ClipDownloads, FailuresLeaveNothingBehind) {
  ClipDownloadTiming timing;
  timing.head = 300ms;
  timing.piece = 300ms;
  camera_.album().put(kClipFile, {.size = 1000, .stall_after = 600});
  EXPECT_EQ(download(clip(), timing), core::fail("The camera stopped sending."));
  camera_.album().put(kClipFile, {.size = 600, .announced = 1000});
  const auto short_body = download(clip(), timing);
  EXPECT_TRUE(short_body.error().starts_with("The copy broke off (")) << short_body.error();
  camera_.answer("GET", "/camera/album/SD/0/LRV/" + kClip, {.silent = true});
  EXPECT_EQ(download(clip(kClip, true), timing), core::fail("The camera did not answer (timed out)."));
  EXPECT_EQ(download(clip("100MEDIA/VID_0002.MP4"), timing),
            core::fail("The camera refused the clip (HTTP 404 Not Found)."));
  // None of the failed downloads left a ".part" file or a final file in the folder.
  EXPECT_TRUE(files().empty());
  // A path that climbs out of the card and a folder that does not exist are both refused before
  // any request, so the request count stays the same.
  const std::size_t asked = camera_.requests().size();
  EXPECT_EQ(download(clip("../VID_0001.MP4")), core::fail("Not a clip on the card: ../VID_0001.MP4"));
  auto elsewhere = clip();
  elsewhere.dir = dir_.path() / "gone";
  EXPECT_EQ(download(elsewhere), core::fail("That folder is not there."));
  EXPECT_EQ(camera_.requests().size(), asked);
}

// A symlink sits at the ".part" name and points to a file in another folder. The download must
// fail to write, and the file the link points to still reads "keep".
TEST_F(ClipDownloads, ALinkInPlaceOfThePartFileIsNotFollowed) {
  test::TempDir other;
  const auto target = other.path() / "precious";
  test::write_text_file(target, "keep");
  std::filesystem::create_symlink(target, dir_.path() / "VID_0001.MP4.part");
  camera_.album().put(kClipFile, {.size = 1000});
  const auto refused = download(clip());
  EXPECT_TRUE(refused.error().starts_with("Could not write the file (")) << refused.error();
  EXPECT_EQ(test::read_text_file(target), "keep");
}

// The old part file is 5000 bytes against a 1000-byte clip. The result holding exactly the clip
// shows the file is truncated and not written over in place.
TEST_F(ClipDownloads, AnOldPartFileIsWrittenAfresh) {
  test::write_text_file(dir_.path() / "VID_0001.MP4.part", std::string(5000, 'z'));
  camera_.album().put(kClipFile, {.size = 1000});
  ASSERT_TRUE(download(clip()));
  EXPECT_TRUE(holds_clip(dir_.path() / "VID_0001.MP4", 1000));
}

}  // namespace
}  // namespace tavrin::camera
