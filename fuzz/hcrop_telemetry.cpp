// The camcorder's status datagrams, one after another into one record; the
// announced length may exceed what the buffer caught.
#include "fuzz_input.hpp"
#include "transport/hcrop/hcrop_telemetry.hpp"

using namespace tavrin;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  transport::HcropTelemetry record;
  while (input.remaining_bytes() > 0) {
    const std::size_t extra = input.ConsumeIntegralInRange<std::size_t>(0, 3) == 0
                                  ? input.ConsumeIntegralInRange<std::size_t>(0, 4096)
                                  : 0;
    const std::string datagram =
        input.ConsumeBytesAsString(input.ConsumeIntegralInRange<std::size_t>(1, transport::hcrop_datagram_limit));
    if (datagram.empty()) break;
    transport::take_hcrop_datagram(record, fuzz::bytes_of(datagram), datagram.size() + extra);
  }
  return 0;
}
