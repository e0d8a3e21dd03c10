// An AW camera's HTTP answer: status and body read as a command's answer, and
// the body as the search's power answer.
#include "discover/probe_answers.hpp"
#include "fuzz_input.hpp"
#include "net/http_client.hpp"
#include "transport/aw/aw_command.hpp"

using namespace tavrin;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  net::HttpResponse response;
  response.status = input.ConsumeIntegralInRange<unsigned>(100, 599);
  const bool ptz = input.ConsumeBool();
  response.body = input.ConsumeRemainingBytesAsString();
  (void)transport::read_aw_answer(ptz ? "aw_ptz" : "aw_cam", response);
  (void)discover::is_aw_power_answer(response.body);
  return 0;
}
