// A VISCA camera as a process of its own, for the end-to-end tests: raw VISCA
// over UDP on a free loopback port. It answers every inquiry the desk polls
// (exposure automatic, small values elsewhere) and changes an answer on a
// line from stdin:
//
//   answer <inquiry packet in hex> <completion payload in hex>
//
// It writes "port <n>" first, then "packet <hex>" for every packet it
// receives, and ends when stdin closes.
#include "peers/visca_camera.hpp"
#include "support/hex.hpp"
#include "transport/visca/visca_inquiry.hpp"

#include <atomic>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>

using tavrin::test::ViscaCamera;
using tavrin::test::hex_bytes;
namespace transport = tavrin::transport;

namespace {

ViscaCamera::Bytes inquiry_bytes(transport::ViscaInquiryKind kind) {
  const auto packet = transport::build_visca_inquiry(kind);
  return {packet.bytes().begin(), packet.bytes().end()};
}

void answer_every_inquiry(ViscaCamera& camera) {
  using K = transport::ViscaInquiryKind;
  for (int i = 0; i < transport::kViscaInquiryKindCount; ++i) {
    const auto kind = static_cast<K>(i);
    ViscaCamera::Bytes payload{0x00, 0x00, 0x00, 0x01};
    if (kind == K::PanTiltPosition) payload = {0, 0, 0, 0, 0, 0, 0, 0};
    if (kind == K::ExposureMode) payload = {0x00};
    camera.set_inquiry_answer(inquiry_bytes(kind), payload);
  }
}

std::string hex_text(const ViscaCamera::Bytes& bytes) {
  std::string text;
  char digits[4];
  for (const auto byte : bytes) {
    std::snprintf(digits, sizeof digits, "%02X ", static_cast<unsigned>(byte));
    text += digits;
  }
  if (!text.empty()) text.pop_back();
  return text;
}

}  // namespace

int main() {
  ViscaCamera camera(ViscaCamera::Transport::RawUdp);
  answer_every_inquiry(camera);
  std::cout << "port " << camera.port() << std::endl;

  std::atomic<bool> open{true};
  std::thread reader([&] {
    std::string line;
    while (std::getline(std::cin, line)) {
      std::istringstream words(line);
      std::string command, inquiry, payload;
      words >> command >> inquiry >> payload;
      try {
        if (command == "answer") camera.set_inquiry_answer(hex_bytes(inquiry), hex_bytes(payload));
      } catch (const std::invalid_argument& error) {
        std::cerr << error.what() << std::endl;
      }
    }
    open = false;
  });

  std::size_t written = 0;
  while (open) {
    camera.wait_for_packets(written + 1, std::chrono::milliseconds(50));
    const auto packets = camera.packets();
    for (; written < packets.size(); ++written) std::cout << "packet " << hex_text(packets[written]) << std::endl;
  }
  reader.join();
  return 0;
}
