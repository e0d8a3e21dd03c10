// The hand-off between a preview receiver and its encoder.
#include "ndi/frame_handoff.hpp"

#include <gtest/gtest.h>

namespace tavrin::ndi {
namespace {

HandedPicture picture_of(std::size_t bytes, std::uint8_t value) {
  return {.bytes = std::vector<std::uint8_t>(bytes, value), .width = 2, .height = 2, .stride = 8, .fourcc = 0};
}

TEST(FrameHandoff, TheNewestPictureIsTakenAndTheBufferOfOneDoneWithIsKeptForTheNextCopy) {
  FrameHandoff handoff;
  EXPECT_TRUE(handoff.spare_buffer().empty()) << "nothing kept at first";

  // The second put replaces the first picture, and the first picture's buffer is kept as the
  // spare.
  handoff.put(picture_of(16, 1));
  handoff.put(picture_of(16, 2));
  auto taken = handoff.take();
  ASSERT_TRUE(taken.picture);
  EXPECT_EQ(taken.picture->bytes.front(), 2) << "the newest";
  EXPECT_FALSE(handoff.take().picture) << "taken once";

  // spare_buffer moves the kept buffer out, leaving nothing kept.
  auto spare = handoff.spare_buffer();
  EXPECT_EQ(spare, std::vector<std::uint8_t>(16, 1)) << "the replaced picture's buffer";
  EXPECT_TRUE(handoff.spare_buffer().empty()) << "handed out once";

  const std::uint8_t* data = taken.picture->bytes.data();
  // give_back keeps the encoder's buffer itself for the next copy; the matching data pointer shows
  // no copy was made.
  handoff.give_back(std::move(taken.picture->bytes));
  EXPECT_EQ(handoff.spare_buffer().data(), data) << "the encoder's buffer, not a copy";
}

}  // namespace
}  // namespace tavrin::ndi
