/*
 * Sends AW commands as HTTP GETs to the camera's cgi-bin programs and turns the text answer into a
 * result. aw_command picks the program by the command's first letter, and aw_ptz_command adds the
 * escaped "#". aw_http_command builds the URL, fetches it and hands the response to
 * read_aw_answer.
 */
#include "transport/aw/aw_command.hpp"

#include "core/unicode.hpp"
#include "net/camera_url.hpp"
#include "transport/aw/aw_commands.hpp"

namespace tavrin::transport {
namespace {

// The largest answer body the client is set to accept: 64 KiB.
constexpr std::size_t kAnswerLimit = 64 * 1024;

net::HttpClientOptions aw_client_options(const AwRequestTiming& timing) {
  net::HttpClientOptions options;
  options.timeout = timing.answer;
  options.body_limit = kAnswerLimit;
  return options;
}

// Compares only the first code.size() characters, ignoring ASCII case; substr keeps a shorter
// answer whole.
bool starts_with_code(std::string_view answer, std::string_view code) {
  return core::equals_ignore_ascii_case(answer.substr(0, code.size()), code);
}

}  // namespace

AwTarget::AwTarget(std::string_view host, std::uint16_t port, AwRequestTiming timing)
    : base_url_(net::camera_http_base(host, port)), client_(aw_client_options(timing)) {}

std::string_view unquote_aw_answer(std::string_view text) {
  std::string_view answer = core::trim_white_space(text);
  while (!answer.empty() && answer.front() == '"') answer.remove_prefix(1);
  while (!answer.empty() && answer.back() == '"') answer.remove_suffix(1);
  return answer;
}

core::Result<std::string> read_aw_answer(std::string_view cgi, const net::HttpResponse& response) {
  std::string text = response.text();
  const std::string_view answer = unquote_aw_answer(text);
  // The error codes are three characters long, so shorter answers skip these checks.
  if (answer.size() > 2) {
    // Error codes are looked for before the HTTP status, so an error answer reports its code even
    // with a non-2xx status.
    if (starts_with_code(answer, "er1")) {
      return core::fail(std::string(cgi) + " does not support this command: " + std::string(answer));
    }
    if (starts_with_code(answer, "er2")) return core::fail("Camera busy: " + std::string(answer));
    if (starts_with_code(answer, "er3")) return core::fail("Value rejected: " + std::string(answer));
  }
  if (!response.success()) return core::fail("HTTP " + std::to_string(response.status));
  return std::string(answer);
}

boost::asio::awaitable<core::Result<std::string>> aw_http_command(const AwTarget& target, std::string cgi,
                                                                  std::string command) {
  if (!target.base_url()) co_return core::fail(target.base_url().error());
  net::HttpRequest request;
  // The command goes into the query as it stands, with no escaping here, followed by res=1.
  request.url = *target.base_url() + "/cgi-bin/" + cgi + "?cmd=" + command + "&res=1";
  auto response = co_await target.client().fetch(std::move(request));
  if (!response) co_return core::fail(std::move(response.error().message));
  co_return read_aw_answer(cgi, *response);
}

boost::asio::awaitable<core::Result<std::string>> aw_camera_command(const AwTarget& target, std::string command) {
  std::string cgi = "aw_cam";
  co_return co_await aw_http_command(target, std::move(cgi), std::move(command));
}

boost::asio::awaitable<core::Result<std::string>> aw_ptz_command(const AwTarget& target, std::string command) {
  std::string cgi = "aw_ptz";
  // "%23" is the URL escape of "#", so the camera receives the command after a "#".
  std::string sent = "%23" + command;
  co_return co_await aw_http_command(target, std::move(cgi), std::move(sent));
}

boost::asio::awaitable<core::Result<std::string>> aw_command(const AwTarget& target, std::string command) {
  // Commands starting with O or Q go to aw_cam, all others to aw_ptz.
  if (aw_cgi_for(command) == AwCgi::Camera) co_return co_await aw_camera_command(target, std::move(command));
  co_return co_await aw_ptz_command(target, std::move(command));
}

}  // namespace tavrin::transport
