// The time limit of one AW command.
#pragma once
#include <chrono>

namespace tavrin::transport {

struct AwRequestTiming {
  // From the request's start to the end of its answer.
  std::chrono::steady_clock::duration answer = std::chrono::seconds(3);
};

}  // namespace tavrin::transport
