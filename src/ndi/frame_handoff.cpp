/*
 * A one-slot mailbox under a mutex, plus a spare buffer that is reused. wake_count_ rises on every
 * put and on stop, so the encoder can take, then wait for any change since that take, without
 * losing a put that lands between the two calls.
 */
#include "ndi/frame_handoff.hpp"

#include <utility>

namespace tavrin::ndi {

void FrameHandoff::put(HandedPicture picture) {
  {
    std::lock_guard lock(mutex_);
    // An untaken picture is dropped, but its bytes become the spare, replacing any earlier spare.
    if (picture_) spare_ = std::move(picture_->bytes);
    picture_ = std::move(picture);
    ++wake_count_;
  }
  wake_.notify_all();
}

std::vector<std::uint8_t> FrameHandoff::spare_buffer() {
  std::lock_guard lock(mutex_);
  return std::exchange(spare_, {});
}

void FrameHandoff::give_back(std::vector<std::uint8_t> buffer) {
  std::lock_guard lock(mutex_);
  spare_ = std::move(buffer);
}

void FrameHandoff::stop() {
  {
    std::lock_guard lock(mutex_);
    stopped_ = true;
    ++wake_count_;
  }
  wake_.notify_all();
}

FrameHandoff::Taken FrameHandoff::take() {
  std::lock_guard lock(mutex_);
  Taken taken{std::move(picture_), stopped_, wake_count_};
  picture_.reset();
  return taken;
}

std::uint32_t FrameHandoff::wait_for_wake(std::uint32_t seen, std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  // Comparing counts rather than waiting on a flag means a put made after take() returned `seen`
  // ends this wait at once.
  wake_.wait_for(lock, limit, [&] { return wake_count_ != seen; });
  return wake_count_;
}

}  // namespace tavrin::ndi
