/*
 * Ties the HTTP peer to the answer table, the album, the assets, the audio settings and the list
 * of status sockets. Each request goes through reply_to in order: a websocket upgrade on /ws/,
 * then an album clip, then the table. Only when the table has no entry are the assets page and the
 * audio settings tried, and anything left gets 404. Opened sockets are kept as weak pointers, so
 * one the peer has dropped no longer counts as open. Sends and closes run on each socket's own
 * executor while the caller waits for them.
 */
#include "peers/tail2_camera.hpp"

#include "peers/ws_peer_connection.hpp"

#include <boost/asio/post.hpp>

#include <future>

namespace tavrin::test {

// peer_ is declared last, so it starts only after the table and the parts its callbacks use exist,
// and it is destroyed before them.
Tail2Camera::Tail2Camera()
    : answers_{{{"PUT", "/camera/sdk/record/control"}, {.body = R"({"code":0})"}},
               {{"GET", "/camera/sdk/setting_info"},
                {.body = R"({"sdcard":{"status":1,"total":64,"avail_time":3600}})"}},
               {{"GET", "/camera/sdk/ndi-rtsp-srt/control"}, {.body = R"({"control":"ndi"})"}},
               {{"GET", "/camera/sdk/ndi-rtsp-srt/resolution"}, {.body = R"({"resolution":"1920X1080P30"})"}},
               {{"GET", "/camera/sdk/record/resolution"}, {.body = R"({"resolution":"3840X2160P25"})"}},
               {{"GET", "/camera/sdk/record/bitrate"}, {.body = R"({"bitrate":50})"}},
               {{"GET", "/camera/sdk/record/encoder"}, {.body = R"({"encoder":"h265"})"}},
               {{"GET", "/camera/sdk/device_info"}, {.body = R"({"wired_ip":"127.0.0.1","wireless_ip":"0.0.0.0"})"}},
               {{"GET", "/camera/sdk/range"},
                {.body = R"({"media":{"3840x2160":[{"fps_value":25,"bitrate_max":120}]}})"}},
               {{"PUT", "/camera/sdk/ndi-rtsp-srt/control"}, {.body = R"({"code":0})"}},
               {{"PUT", "/camera/sdk/ndi-rtsp-srt/resolution"}, {.body = R"({"code":0})"}},
               {{"PUT", "/camera/sdk/record/resolution"}, {.body = R"({"code":0})"}},
               {{"PUT", "/camera/sdk/record/bitrate"}, {.body = R"({"code":0})"}},
               {{"PUT", "/camera/sdk/record/encoder"}, {.body = R"({"code":0})"}}},
      peer_([this](const HttpPeerRequest& request) { return reply_to(request); }, "127.0.0.1", 0,
            [this](std::shared_ptr<WsPeerConnection> connection) { opened(std::move(connection)); }) {}

Tail2Camera::~Tail2Camera() = default;

// The peer was asked for port 0, so this uses the port the system actually gave it.
std::string Tail2Camera::host() const { return "127.0.0.1:" + std::to_string(port()); }

void Tail2Camera::answer(const std::string& method, const std::string& path, Answer answer) {
  note([&] { answers_[{method, path}] = std::move(answer); });
}

void Tail2Camera::greet_sockets(std::vector<SocketMessage> messages, bool then_close) {
  note([&] {
    greeting_ = std::move(messages);
    close_after_greeting_ = then_close;
  });
}

std::size_t Tail2Camera::count(const std::string& method, const std::string& path) const {
  std::size_t n = 0;
  // Matches the target exactly, so a request with a query string counts under a different path.
  for (const auto& request : requests()) n += request.method == method && request.target == path ? 1 : 0;
  return n;
}

std::size_t Tail2Camera::sockets_opened() const {
  std::lock_guard lock(mutex_);
  return sockets_opened_;
}

std::size_t Tail2Camera::sockets_open() const {
  std::lock_guard lock(mutex_);
  std::size_t n = 0;
  // A socket whose connection object is gone no longer counts as open.
  for (const auto& socket : sockets_) n += socket.expired() ? 0 : 1;
  return n;
}

void Tail2Camera::send(const std::string& bytes, bool binary) {
  for_each_socket([&](WsPeerConnection& socket) { socket.send(bytes, binary); });
}

void Tail2Camera::close_sockets() {
  for_each_socket([](WsPeerConnection& socket) { socket.close(""); });
}

HttpPeerReply Tail2Camera::reply_to(const HttpPeerRequest& request) {
  // Checked before the album and the table, so /ws/ never falls through to 404.
  if (request.target == "/ws/" && request.header("Upgrade") == "websocket") {
    HttpPeerReply upgrade;
    upgrade.websocket = true;
    return upgrade;
  }
  // The album goes first, so a table entry on a served clip's path is never used for its GET;
  // other methods fall through, because the album answers only GET.
  if (auto clip = album_.reply_to(request)) return std::move(*clip);
  std::optional<Answer> answer;
  note([&] {
    if (auto found = answers_.find({request.method, request.target}); found != answers_.end()) answer = found->second;
    // Only a PUT answered with a 2xx status changes the matching GET answer; an error status
    // leaves it as it was.
    if (answer && request.method == "PUT" && answer->status >= 200 && answer->status <= 299) take_setting(request);
  });
  if (!answer) {
    // Consulted only without a table entry, so a table entry on the same path overrides the page,
    // the file and the audio settings.
    if (auto page = assets_.reply(request)) return std::move(*page);
    answer = audio_.answer(request);
  }
  return play(answer.value_or(Answer{.body = R"({"detail":"Not Found"})", .status = 404}),
              {{"Content-Type", "application/json"}});
}

void Tail2Camera::opened(std::shared_ptr<WsPeerConnection> connection) {
  std::vector<SocketMessage> greeting;
  bool then_close = false;
  note([&] {
    greeting = greeting_;
    then_close = close_after_greeting_;
    ++sockets_opened_;
    // A socket closed right after its greeting is counted as opened but never kept, so
    // sockets_open never includes it.
    if (!then_close) sockets_.push_back(connection);
  });
  // The greeting was copied out above, so it is sent without holding anything.
  for (auto& message : greeting) connection->send(std::move(message.bytes), message.binary);
  if (then_close) connection->close("");
}

void Tail2Camera::for_each_socket(const std::function<void(WsPeerConnection&)>& job) {
  // Strong references are taken under the lock, so each connection stays alive while its job runs
  // outside the lock.
  std::vector<std::shared_ptr<WsPeerConnection>> open;
  {
    std::lock_guard lock(mutex_);
    for (const auto& socket : sockets_) {
      if (auto connection = socket.lock()) open.push_back(std::move(connection));
    }
  }
  for (auto& connection : open) {
    std::promise<void> done;
    // Runs on the socket's executor, where its other operations happen. Each socket is done in
    // turn, so this returns only after every job has run.
    boost::asio::post(connection->ws.get_executor(), [&] {
      job(*connection);
      done.set_value();
    });
    // The wait also keeps `done` and `job`, captured by reference, alive until the job has run.
    done.get_future().wait();
  }
}

}  // namespace tavrin::test
