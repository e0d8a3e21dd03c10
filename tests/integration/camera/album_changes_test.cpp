// Card format and clip delete against a stand-in Tail 2 that answers late or
// not at all.
#include "camera/album_changes.hpp"
#include "core/runtime.hpp"
#include "peers/tail2_camera.hpp"
#include "support/run_async.hpp"

#include <gtest/gtest.h>

namespace tavrin::camera {
namespace {

using namespace std::chrono_literals;

TEST(AlbumChanges, OnlyTheAnswersHeadMustComeInTime) {
  test::Tail2Camera camera;
  core::Runtime runtime{2};
  camera.answer("POST", "/camera/sdk/setting_format_sd", {.silent = true});
  const auto silent = test::run_async(runtime.executor(), format_card(camera.host(), 300ms));
  EXPECT_TRUE(silent.error().starts_with("The camera did not answer (")) << silent.error();
  // A status of 200 whose body never ends counts as a body of null.
  camera.answer("POST", "/camera/album/delete", {.body = R"({"code":500)", .stall_body = true});
  EXPECT_TRUE(test::run_async(runtime.executor(), delete_clips(camera.host(), {"100MEDIA/A.MP4"}, 300ms)));
}

}  // namespace
}  // namespace tavrin::camera
