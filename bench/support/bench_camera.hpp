// What the channel benchmarks share: running tasks on a runtime from the
// benchmark's thread, a channel's raw UDP VISCA link opened and put in place,
// and a bare loopback socket that plays the camera from the benchmark's
// thread (it answers only when told, so that its answer stays out of the
// measured time), and a channel wired to such a camera.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <future>
#include <memory>
#include <stdexcept>
#include <utility>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/ip/udp.hpp>
#include <boost/asio/use_future.hpp>

#include "channel/runtime/channel_runtime.hpp"
#include "channel/runtime/on_strand.hpp"
#include "core/runtime.hpp"
#include "transport/visca/visca_link.hpp"

namespace tavrin::bench_support {

template <typename T>
std::future<T> start(boost::asio::any_io_executor executor, boost::asio::awaitable<T> task) {
  return boost::asio::co_spawn(std::move(executor), std::move(task), boost::asio::use_future);
}

template <typename T>
std::future<T> start(core::Runtime& runtime, boost::asio::awaitable<T> task) {
  return start(runtime.executor(), std::move(task));
}

template <typename T>
T run(core::Runtime& runtime, boost::asio::awaitable<T> task) {
  return start(runtime, std::move(task)).get();
}

// Work of the channel's own runs on its strand.
template <typename T>
T run(const std::shared_ptr<channel::ChannelRuntime>& channel, boost::asio::awaitable<T> task) {
  return start(channel->strand, std::move(task)).get();
}

inline desk::ChannelConfig generic_visca_config() {
  desk::ChannelConfig config;
  config.protocolKind = desk::ProtocolKind::GenericVisca;
  return config;
}

// Opens a raw UDP VISCA link to the camera on the loopback port and puts it in
// the channel's link slot.
inline void attach_raw_udp_link(core::Runtime& runtime, const std::shared_ptr<channel::ChannelRuntime>& channel,
                                std::uint16_t port) {
  auto opened = run(runtime, transport::open_visca_link("127.0.0.1", port, desk::ProtocolKind::GenericVisca,
                                                        desk::ViscaTransport::RawUDP));
  if (!opened) throw std::runtime_error(opened.error());
  auto attaching = [](std::shared_ptr<channel::ChannelRuntime> channel,
                      std::shared_ptr<transport::ViscaLink> link) -> boost::asio::awaitable<void> {
    channel->visca_link = std::move(link);
    co_return;
  }(channel, *opened);
  run(runtime, channel::on_strand(channel, std::move(attaching)));
}

class BareCamera {
 public:
  std::uint16_t port() const { return socket_.local_endpoint().port(); }

  // Waits for the next packet; returns where it came from.
  boost::asio::ip::udp::endpoint receive() {
    boost::asio::ip::udp::endpoint from;
    socket_.receive_from(boost::asio::buffer(received_), from);
    return from;
  }
  void complete(const boost::asio::ip::udp::endpoint& to) {
    socket_.send_to(boost::asio::buffer(kAckAndCompletion), to);
  }
  void answer_inquiry(const boost::asio::ip::udp::endpoint& to) {
    socket_.send_to(boost::asio::buffer(kInquiryAnswer), to);
  }

 private:
  static constexpr std::array<std::uint8_t, 6> kAckAndCompletion{0x90, 0x41, 0xFF, 0x90, 0x51, 0xFF};
  static constexpr std::array<std::uint8_t, 7> kInquiryAnswer{0x90, 0x50, 0x00, 0x00, 0x02, 0x0A, 0xFF};
  boost::asio::io_context context_;
  boost::asio::ip::udp::socket socket_{context_,
                                       boost::asio::ip::udp::endpoint(boost::asio::ip::make_address("127.0.0.1"), 0)};
  std::array<std::uint8_t, 64> received_{};
};

// A channel on a runtime of its own whose raw UDP link reaches a bare camera.
struct BareCameraChannel {
  explicit BareCameraChannel(desk::ChannelConfig config = {})
      : channel(std::make_shared<channel::ChannelRuntime>(
            runtime.executor(), 0, std::move(config), [](std::size_t, channel::ChannelState) {},
            [](std::size_t) {})) {
    attach_raw_udp_link(runtime, channel, camera.port());
  }
  // The runtime stops first, so that no task outlives the channel.
  ~BareCameraChannel() { runtime.stop(); }

  BareCamera camera;
  core::Runtime runtime{2};
  std::shared_ptr<channel::ChannelRuntime> channel;
};

}  // namespace tavrin::bench_support
