// The newest received picture on its way from a preview receiver to its
// encoder. The receiver puts pictures in (dropping one not yet taken) and
// marks the end; the encoder takes them out and waits for the next. The
// buffer of a picture done with is kept for the receiver's next copy, so that
// a full-size picture is copied into memory already in use.
#pragma once
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

namespace tavrin::ndi {

// A picture copied out of the runtime: 4 x width + stride x (height - 1)
// bytes, 4 bytes a pixel in the order its FourCC names.
struct HandedPicture {
  std::vector<std::uint8_t> bytes;
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t stride = 0;
  std::uint32_t fourcc = 0;
};

class FrameHandoff {
 public:
  // Replaces any picture not yet taken (its buffer is kept) and wakes the
  // encoder.
  void put(HandedPicture picture);
  // The buffer kept from a picture done with, else an empty one.
  std::vector<std::uint8_t> spare_buffer();
  // Keeps the buffer of a picture the encoder is done with.
  void give_back(std::vector<std::uint8_t> buffer);
  // Marks the receiver ended and wakes the encoder.
  void stop();

  struct Taken {
    std::optional<HandedPicture> picture;
    bool stopped = false;
    std::uint32_t wake_count = 0;
  };
  // The waiting picture (the hand-off is then empty), whether the receiver
  // has ended, and the wake count at that moment.
  Taken take();
  // Waits up to `limit` for a hand-off or the stop after the wake count
  // `seen`; returns the wake count then.
  std::uint32_t wait_for_wake(std::uint32_t seen, std::chrono::milliseconds limit);

 private:
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::optional<HandedPicture> picture_;
  std::vector<std::uint8_t> spare_;
  std::uint32_t wake_count_ = 0;
  bool stopped_ = false;
};

}  // namespace tavrin::ndi
