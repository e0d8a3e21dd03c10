/*
 * Emulates an obs-websocket 5 server on loopback for tests. A private io_context runs on its own
 * thread; the constructor binds a free port and starts an accept loop that spawns one coroutine
 * per socket. Each coroutine records the upgrade head and every message through `note`, sends
 * Hello, checks Identify and answers requests from the scene model held in Impl. The public
 * setters and senders post their work to the io thread through `Impl::run` and block until it is
 * done, so the model and the open list are touched only on that thread. The records read by the
 * getters are shared with the test's thread under the PeerRecords lock.
 */
#include "peers/obs_server.hpp"

#include "core/digest.hpp"
#include "peers/ws_peer_connection.hpp"

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include <array>
#include <future>
#include <optional>
#include <sstream>
#include <thread>

namespace tavrin::test {
namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using asio::ip::tcp;
using nlohmann::json;

namespace {

// Completion token that makes each co_await return an error code in a tuple instead of throwing,
// so every failed read, accept or close ends its coroutine through an explicit co_return.
constexpr auto kTuple = asio::as_tuple(asio::use_awaitable);

// An obs-websocket connection: identified once its Identify was accepted.
struct Connection : WsPeerConnection {
  using WsPeerConnection::WsPeerConnection;
  // Set only after an accepted Identify; send_event skips connections where it is still false.
  bool identified = false;
};

// sceneItemId is the 1-based position in the scene's list: index 0 gives id 1, index 2 gives id 3.
// Groups report a null inputKind; other items report "ffmpeg_source".
json item_json(const ObsSceneItem& item, int index) {
  return {{"sceneItemId", index + 1},
          {"sourceName", item.source},
          {"sceneItemEnabled", item.enabled},
          {"isGroup", item.group},
          {"inputKind", item.group ? json(nullptr) : json("ffmpeg_source")}};
}

}  // namespace

struct ObsServer::Impl {
  explicit Impl(Options options) : options(std::move(options)) {}

  Options options;
  asio::io_context io;
  // Optional so the acceptor can be built inside `run`, on the io thread, after that thread has
  // started.
  std::optional<tcp::acceptor> acceptor;
  std::thread thread;
  // Connections that finished the WebSocket handshake; the shared pointers keep them alive.
  // send_frame and close_connections act on this list, and close_connections empties it.
  std::vector<std::shared_ptr<Connection>> open;

  std::map<std::string, std::vector<ObsSceneItem>> scenes;
  std::string program;
  std::string preview;
  bool studio_mode = false;

  bool holding = false;
  // Answers held back while `holding`, keyed by requestId, so a second request with the same id
  // overwrites the first. The weak pointer lets a held answer outlive its connection without
  // keeping it open; release then drops the answer.
  std::map<std::string, std::pair<std::weak_ptr<Connection>, std::string>> held;

  // Runs `job` on the stand-in's thread and waits for it.
  template <typename Job>
  void run(Job job) {
    // Captures by reference, which holds only because `get` blocks until the job has run. It must
    // not be called from the io thread itself: the wait would block the only thread that could run
    // the posted job.
    std::promise<void> done;
    asio::post(io, [&] {
      job();
      done.set_value();
    });
    done.get_future().get();
  }

  // The answer (op 7) to one request, from the model as it is now.
  std::string answer(const json& request) const {
    // `request` is the "d" object of an op 6 message. A missing requestType becomes empty and
    // matches no branch, so it gets the failure status.
    const std::string type = request.value("requestType", "");
    json d{{"requestType", type}, {"requestId", request.value("requestId", "")}};
    std::optional<json> data;
    const json arguments = request.value("requestData", json::object());
    if (type == "GetCurrentProgramScene") {
      data = json{{"currentProgramSceneName", program}, {"sceneName", program}};
    } else if (type == "GetCurrentPreviewScene" && studio_mode) {
      data = json{{"currentPreviewSceneName", preview}, {"sceneName", preview}};
    } else if (type == "GetStudioModeEnabled") {
      data = json{{"studioModeEnabled", studio_mode}};
    } else if (type == "GetSceneItemList" || type == "GetGroupSceneItemList") {
      // Scene and group item lists are read from the same map. A missing sceneName or an unknown
      // name leaves `data` empty, which gives the failure status.
      auto scene = scenes.find(arguments.value("sceneName", ""));
      if (scene != scenes.end()) {
        json items = json::array();
        for (std::size_t i = 0; i < scene->second.size(); ++i)
          items.push_back(item_json(scene->second[i], static_cast<int>(i)));
        data = json{{"sceneItems", std::move(items)}};
      }
    }
    if (data) {
      // Code 100 with result true is the success status; every other request gets code 600 with
      // result false.
      d["requestStatus"] = {{"result", true}, {"code", 100}};
      d["responseData"] = std::move(*data);
    } else {
      d["requestStatus"] = {{"result", false}, {"code", 600}, {"comment", "No source was found."}};
    }
    return json{{"op", 7}, {"d", std::move(d)}}.dump();
  }

  // The obs-websocket 5 scheme: secret = base64(sha256(password + salt)), then
  // base64(sha256(secret + challenge)). Identify's "authentication" must equal this exactly.
  std::string expected_authentication() const {
    const std::string secret = core::base64_encode(core::sha256(options.password + options.salt));
    return core::base64_encode(core::sha256(secret + options.challenge));
  }
};

ObsServer::ObsServer(Options options) : impl_(std::make_unique<Impl>(std::move(options))) {
  // The work guard keeps io.run from returning while nothing is queued yet. Only io.stop in the
  // destructor ends the loop.
  auto work = asio::make_work_guard(impl_->io);
  impl_->thread = std::thread([this, work = std::move(work)] { impl_->io.run(); });
  impl_->run([this] {
    // Port 0 lets the OS pick a free port. Running this through `run` means port_ is set before
    // the constructor returns.
    auto& acceptor = impl_->acceptor.emplace(impl_->io, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
    port_ = acceptor.local_endpoint().port();
  });

  auto serve = [this](tcp::socket socket) -> asio::awaitable<void> {
    Impl& impl = *impl_;
    std::size_t index = 0;
    // The slots are reserved when the coroutine starts, so `index` matches the order of
    // acceptance. received_ and upgrades_ always grow together, even if the upgrade read later
    // fails.
    note([&] {
      index = received_.size();
      received_.emplace_back();
      upgrades_.emplace_back();
    });
    beast::flat_buffer buffer;
    http::request<http::string_body> upgrade;
    auto [read_error, read] = co_await http::async_read(socket, buffer, upgrade, kTuple);
    if (read_error) co_return;
    std::ostringstream head;
    // Streaming base() writes only the request line and the header fields, not the body.
    head << upgrade.base();
    note([&] { upgrades_[index] = head.str(); });
    // Reads and discards whatever the client sends and never writes a handshake reply. The loop
    // ends only on a read error, such as the client closing.
    if (impl.options.stall_upgrade) {
      // Keeps the connection open and silent until the client gives up.
      std::array<char, 256> sink;
      for (;;) {
        auto [error, size] = co_await socket.async_read_some(asio::buffer(sink), kTuple);
        if (error) co_return;
      }
    }

    auto connection = std::make_shared<Connection>(std::move(socket));
    // Passing the already-read request lets the handshake reply be written without reading from
    // the socket again.
    auto [accept_error] = co_await connection->ws.async_accept(upgrade, kTuple);
    if (accept_error) co_return;
    connection->binary_default = impl.options.binary;
    // Only connections whose handshake succeeded join `open`, so send_frame and send_event never
    // reach stalled or failed upgrades.
    impl.open.push_back(connection);

    json hello_data{{"obsWebSocketVersion", "5.1.0"}, {"rpcVersion", 1}};
    // The authentication block appears only when a password is set; without one any Identify is
    // accepted.
    if (!impl.options.password.empty())
      hello_data["authentication"] = {{"challenge", impl.options.challenge}, {"salt", impl.options.salt}};
    connection->send(json{{"op", 0}, {"d", std::move(hello_data)}}.dump());

    beast::flat_buffer incoming;
    for (;;) {
      incoming.clear();
      auto [error, size] = co_await connection->ws.async_read(incoming, kTuple);
      if (error) co_return;
      // Parsing runs with exceptions off. Invalid text becomes a discarded value, which is still
      // recorded and then skipped by the is_object check.
      json message = json::parse(beast::buffers_to_string(incoming.data()), nullptr, false);
      note([&] { received_[index].push_back(message); });
      if (!message.is_object()) continue;
      const json d = message.value("d", json::object());
      // A missing "op" becomes -1 and is ignored, like any op other than 1 and 6.
      switch (message.value("op", -1)) {
        case 1: {
          if (!impl.options.password.empty() &&
              d.value("authentication", "") != impl.expected_authentication()) {
            // A wrong or missing authentication ends the connection with close code 4009 and that
            // reason, and no Identified is sent.
            const websocket::close_reason reason(static_cast<websocket::close_code>(4009), "Authentication failed.");
            co_await connection->ws.async_close(reason, kTuple);
            co_return;
          }
          connection->identified = true;
          connection->send(json{{"op", 2}, {"d", {{"negotiatedRpcVersion", 1}}}}.dump());
          break;
        }
        case 6: {
          // The answer is built when the request arrives, so a held answer keeps the model as it
          // was then. Setters called before `release` do not change it.
          std::string answer = impl.answer(d);
          if (impl.holding)
            impl.held[d.value("requestId", "")] = {connection, std::move(answer)};
          else
            connection->send(std::move(answer));
          break;
        }
        default: break;
      }
    }
  };

  // The accept loop ends only when accepting fails, for example once the io_context stops.
  asio::co_spawn(
      impl_->io,
      [this, serve]() -> asio::awaitable<void> {
        for (;;) {
          tcp::socket socket(impl_->io);
          auto [error] = co_await impl_->acceptor->async_accept(socket, kTuple);
          if (error) co_return;
          // Counted before the upgrade is read, so connections() includes sockets whose handshake
          // stalls or fails.
          note([&] { ++connections_; });
          asio::co_spawn(impl_->io, serve(std::move(socket)), asio::detached);
        }
      },
      asio::detached);
}

ObsServer::~ObsServer() {
  // stop makes io.run return despite the work guard, which lets join finish.
  impl_->io.stop();
  impl_->thread.join();
}

void ObsServer::set_scene(const std::string& name, std::vector<ObsSceneItem> items) {
  impl_->run([&] { impl_->scenes[name] = std::move(items); });
}
void ObsServer::set_program(const std::string& name) {
  impl_->run([&] { impl_->program = name; });
}
void ObsServer::set_preview(const std::string& name) {
  impl_->run([&] { impl_->preview = name; });
}
void ObsServer::set_studio_mode(bool on) {
  impl_->run([&] { impl_->studio_mode = on; });
}

// Turning holding off does not flush `held`; those answers still wait for `release`.
void ObsServer::hold_answers(bool on) {
  impl_->run([&] { impl_->holding = on; });
}

// An unknown request_id does nothing. If the connection is gone, the answer is dropped but the
// entry is still erased.
void ObsServer::release(const std::string& request_id) {
  impl_->run([&] {
    auto held = impl_->held.find(request_id);
    if (held == impl_->held.end()) return;
    if (auto connection = held->second.first.lock()) connection->send(std::move(held->second.second));
    impl_->held.erase(held);
  });
}

void ObsServer::send_event(const std::string& type, const json& data) {
  // The event text is built on the caller's thread. eventIntent is always 4, whatever the event
  // type.
  const std::string text =
      json{{"op", 5}, {"d", {{"eventType", type}, {"eventIntent", 4}, {"eventData", data}}}}.dump();
  impl_->run([&] {
    for (auto& connection : impl_->open)
      if (connection->identified) connection->send(text);
  });
}

void ObsServer::send_frame(const std::string& bytes, bool binary) {
  impl_->run([&] {
    // Sent to every open connection, whether or not it has identified.
    for (auto& connection : impl_->open) connection->send(bytes, binary);
  });
}

void ObsServer::close_connections(const std::string& reason, bool abrupt) {
  impl_->run([&] {
    for (auto& connection : impl_->open) connection->close(reason, abrupt);
    // After clearing, later sends reach only connections accepted from now on.
    impl_->open.clear();
  });
}

int ObsServer::connections() const {
  std::lock_guard lock(mutex_);
  return connections_;
}

std::vector<std::string> ObsServer::upgrades() const {
  std::lock_guard lock(mutex_);
  return upgrades_;
}

std::vector<std::vector<json>> ObsServer::received() const {
  std::lock_guard lock(mutex_);
  return received_;
}

// Covers only the last accepted connection and only its op 6 messages, in arrival order. It
// returns empty when nothing has connected.
std::vector<std::string> ObsServer::request_types() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  if (received_.empty()) return out;
  for (const auto& message : received_.back())
    if (message.is_object() && message.value("op", -1) == 6) out.push_back(message["d"].value("requestType", ""));
  return out;
}

}  // namespace tavrin::test
