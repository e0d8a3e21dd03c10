// What one receiver (or recording session) takes in, and how its pictures
// fare on the way to the page. The numbers are read and written without a
// lock; the source name has its own.
#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

namespace tavrin::ndi {

class ReceiverStats {
 public:
  // The NDI name of the connected source; empty when none.
  std::string source() const {
    std::lock_guard lock(mutex_);
    return source_;
  }
  void set_source(std::string name) {
    std::lock_guard lock(mutex_);
    source_ = std::move(name);
  }

  // Milliseconds since the engine's base instant plus one at the last frame
  // (for a recording: the last sign of the program's signal); 0 = none.
  std::atomic<std::uint64_t> last_frame{0};
  std::atomic<std::int32_t> width{0};
  std::atomic<std::int32_t> height{0};
  std::atomic<std::uint32_t> fps{0};
  std::atomic<std::uint32_t> shown{0};       // picture messages sent per second
  std::atomic<std::uint32_t> encode_us{0};   // mean time to make one
  std::atomic<std::uint32_t> send_us{0};     // mean time to send one
  std::atomic<std::uint32_t> thumb_fps{0};   // thumbnails cut from the main picture per second

 private:
  mutable std::mutex mutex_;
  std::string source_;
};

}  // namespace tavrin::ndi
