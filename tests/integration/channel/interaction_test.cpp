#include "channel/planning/store_steps.hpp"
#include "channel/readings/interaction.hpp"
#include "core/timeout.hpp"
#include "integration/channel/visca_channel.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace tavrin::channel::test {
namespace {

using transport::ViscaInquiryKind;

// Compares whole packets byte for byte, so a packet only counts if it matches exactly; order in
// the list does not matter.
bool holds(const std::vector<ViscaCamera::Bytes>& packets, const ViscaCamera::Bytes& packet) {
  return std::find(packets.begin(), packets.end(), packet) != packets.end();
}

TEST(Interaction, ValuesChangedDuringADragAreReadBackOnceTheDragEnds) {
  auto timing = scaled_timing();
  timing.send.requery_after_gesture = 1s;  // room to look before the read-back
  ViscaChannel channel(timing);
  channel.camera.set_inquiry_answer(kBrightnessInquiry, hex_bytes("00 00 01 04"));
  channel.camera.set_inquiry_answer(kContrastInquiry, hex_bytes("00 00 01 05"));
  // Opens one gesture; both sends below fall inside it.
  channel.run(set_interacting(channel.runtime(), true));
  channel.run(apply_picture_value(channel.runtime(), kBrightnessSetting, 60));
  channel.run(apply_picture_value(channel.runtime(), kContrastSetting, 70));

  // During the drag: suppressed and deferred, and no read-back pending.
  auto control = channel.reading_control();
  EXPECT_EQ(control.gesture_count, 1u);
  // Each kind sent during the drag is deferred once, so two sends give a set of two kinds.
  EXPECT_EQ(control.deferred, (std::set{ViscaInquiryKind::Brightness, ViscaInquiryKind::Contrast}));
  EXPECT_TRUE(control.suppressed.contains(ViscaInquiryKind::Brightness));
  EXPECT_EQ(channel.pending_requeries(), 0u);
  // Only the two set packets have gone out; no inquiry is sent while the drag lasts.
  EXPECT_EQ(channel.camera.packets().size(), 2u);

  channel.run(set_interacting(channel.runtime(), false));
  control = channel.reading_control();
  EXPECT_EQ(control.gesture_count, 0u);
  EXPECT_TRUE(control.deferred.empty());
  // Suppression outlives the gesture's end, while the count and the deferred set are cleared.
  EXPECT_TRUE(control.suppressed.contains(ViscaInquiryKind::Brightness));

  // Four packets are the two sets plus the two deferred inquiries; their order is not fixed, so
  // holds is used instead of an index.
  ASSERT_TRUE(channel.camera.wait_for_packets(4));
  const auto packets = channel.camera.packets();
  EXPECT_TRUE(holds(packets, kBrightnessInquiry));
  EXPECT_TRUE(holds(packets, kContrastInquiry));
  ASSERT_TRUE(eventually([&] { return channel.pending_requeries() == 0; }));
  // Polls until the answers set up above have been parsed into the published state.
  ASSERT_TRUE(eventually([&] {
    const auto state = channel.state();
    return state.brightness == 0x14 && state.contrast == 0x15;
  }));
}

TEST(Interaction, OverlappingDragsAreReadBackWhenTheLastEnds) {
  ViscaChannel channel;
  channel.camera.set_inquiry_answer(kBrightnessInquiry, hex_bytes("00 00 01 04"));
  channel.run(set_interacting(channel.runtime(), true));
  // Two starts make the count 2, so the single end below only brings it to 1 and the read-back
  // stays deferred.
  channel.run(set_interacting(channel.runtime(), true));
  channel.run(apply_picture_value(channel.runtime(), kBrightnessSetting, 60));
  channel.run(set_interacting(channel.runtime(), false));
  EXPECT_EQ(channel.reading_control().gesture_count, 1u);
  EXPECT_EQ(channel.reading_control().deferred, std::set{ViscaInquiryKind::Brightness});
  EXPECT_EQ(channel.pending_requeries(), 0u);

  channel.run(set_interacting(channel.runtime(), false));
  ASSERT_TRUE(channel.camera.wait_for_packets(2));
  // Index 1 is the packet after the single set, so the inquiry comes only after the second end.
  EXPECT_EQ(channel.camera.packets()[1], kBrightnessInquiry);
}

TEST(Interaction, AnEndWithoutAStartLeavesTheCountAtZero) {
  ViscaChannel channel;
  // An end with no gesture open does not wrap the unsigned count below zero and publishes nothing.
  channel.run(set_interacting(channel.runtime(), false));
  const auto control = channel.reading_control();
  EXPECT_EQ(control.gesture_count, 0u);
  EXPECT_TRUE(control.suppressed.empty());
  EXPECT_EQ(channel.pending_requeries(), 0u);
  EXPECT_TRUE(channel.published().empty());
}

TEST(Interaction, ASendDuringADragCancelsTheReadingsPendingReadBack) {
  ViscaChannel channel;
  channel.run(apply_picture_value(channel.runtime(), kBrightnessSetting, 60));
  // A send outside a gesture queues exactly one read-back.
  EXPECT_EQ(channel.pending_requeries(), 1u);
  channel.run(set_interacting(channel.runtime(), true));
  channel.run(apply_picture_value(channel.runtime(), kBrightnessSetting, 61));
  // The send inside the gesture removes the read-back the first send queued.
  EXPECT_EQ(channel.pending_requeries(), 0u);
  // Waits the send's read-back delay plus 500ms for a third packet, after the two sets; none may
  // come.
  EXPECT_FALSE(channel.camera.wait_for_packets(3, std::chrono::duration_cast<std::chrono::milliseconds>(channel.runtime()->timing.send.requery_after_send) + 500ms))
      << "the cancelled read-back still ran";
  // Closes the gesture opened above so the test does not end with one still counted.
  channel.run(set_interacting(channel.runtime(), false));
}

// The drag's read-back is due after the one it cancelled would have been:
// nothing the cancelled one left may pass for the drag's still waiting.
TEST(Interaction, AReadBackCancelledByADragDoesNotHoldBackTheDragsOwn) {
  auto timing = scaled_timing();
  // The gesture's delay is set longer than the send's, so the cancelled read-back would have
  // fallen due first.
  timing.send.requery_after_gesture = 1500ms;
  ViscaChannel channel(timing);
  channel.camera.set_inquiry_answer(kBrightnessInquiry, hex_bytes("00 00 01 04"));
  channel.run(apply_picture_value(channel.runtime(), kBrightnessSetting, 60));
  channel.run(set_interacting(channel.runtime(), true));
  channel.run(apply_picture_value(channel.runtime(), kBrightnessSetting, 61));
  channel.run(set_interacting(channel.runtime(), false));
  ASSERT_TRUE(channel.camera.wait_for_packets(3));
  // Packets are set 60, set 61, then one inquiry at index 2, the one the drag queued.
  EXPECT_EQ(channel.camera.packets()[2], kBrightnessInquiry);
  ASSERT_TRUE(eventually([&] { return channel.state().brightness == 0x14; }));
}

TEST(Interaction, ADragWhoseEndIsLostEndsAfterTheTimeOut) {
  auto timing = scaled_timing();
  // A short time-out, so the test sees the gesture end with no end from the page.
  timing.send.gesture_timeout = 300ms;
  ViscaChannel channel(timing);
  channel.camera.set_inquiry_answer(kBrightnessInquiry, hex_bytes("00 00 01 04"));
  channel.run(set_interacting(channel.runtime(), true));
  channel.run(apply_picture_value(channel.runtime(), kBrightnessSetting, 60));
  // The read-back comes once the drag has timed out, with no end from the page.
  ASSERT_TRUE(channel.camera.wait_for_packets(2));
  EXPECT_EQ(channel.camera.packets()[1], kBrightnessInquiry);
  const auto control = channel.reading_control();
  // The time-out alone brings the count to zero and clears the deferred kinds.
  EXPECT_EQ(control.gesture_count, 0u);
  EXPECT_TRUE(control.deferred.empty());
  ASSERT_TRUE(eventually([&] { return channel.state().brightness == 0x14; }));

  // A late end after that changes nothing further.
  channel.run(set_interacting(channel.runtime(), false));
  // The late end finds the count at zero and leaves it there.
  EXPECT_EQ(channel.reading_control().gesture_count, 0u);
}

TEST(Interaction, SendsDuringADragKeepItFromTimingOut) {
  auto timing = scaled_timing();
  timing.send.gesture_timeout = 2s;
  ViscaChannel channel(timing);
  channel.run(set_interacting(channel.runtime(), true));
  // Sends spread over more than the time-out, each well within it of the last.
  for (int value = 0; value < 6; ++value) {
    channel.run(apply_picture_value(channel.runtime(), kBrightnessSetting, value));
    channel.run(core::sleep_for(400ms));
  }
  // The gesture is still open, so each send restarts the time-out.
  EXPECT_EQ(channel.reading_control().gesture_count, 1u);
  // Six sets and no inquiry have gone out.
  EXPECT_EQ(channel.camera.packets().size(), 6u);
  channel.run(set_interacting(channel.runtime(), false));
  // The end sends the seventh packet, the deferred read-back.
  ASSERT_TRUE(channel.camera.wait_for_packets(7));
}

}  // namespace
}  // namespace tavrin::channel::test
