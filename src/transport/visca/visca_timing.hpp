// The time limits of a VISCA link; tests pass shorter ones.
#pragma once
#include <chrono>

namespace tavrin::transport {

struct ViscaTiming {
  // One exchange, from its start to the reply that ends it.
  std::chrono::steady_clock::duration exchange = std::chrono::milliseconds(800);
  // The host's name lookup, and then the raw TCP connection.
  std::chrono::steady_clock::duration connect = std::chrono::seconds(2);
  // The camera's answer to the sequence reset, which is waited for and dropped.
  std::chrono::steady_clock::duration reset_answer = std::chrono::milliseconds(300);
};

}  // namespace tavrin::transport
