/*
 * Implements an HCROP camera for tests. A TCP acceptor serves P2Control XML messages, and an
 * optional UDP socket on the telemetry port records heartbeats. Both run on one io thread owned by
 * Impl. The options decide how logins, the environment query and CamCtl commands are answered.
 * Everything that arrives is recorded through note under mutex_, and the test thread reads copies.
 * Test-thread calls that touch sockets go through Impl::run, which also carries exceptions back to
 * the caller.
 */
#include "peers/hcrop_camera.hpp"

#include <boost/asio.hpp>
#include <future>
#include <stdexcept>

#include "transport/hcrop/hcrop_auth.hpp"
#include "transport/hcrop/hcrop_message.hpp"
#include "transport/hcrop/hcrop_telemetry.hpp"

namespace tavrin::test {
namespace asio = boost::asio;
using asio::ip::tcp;
using asio::ip::udp;
namespace {

constexpr std::string_view message_end = "</P2Control>";

// An absent element gives an empty string rather than an error.
std::string between(std::string_view text, std::string_view start, std::string_view end) {
  return transport::extract_between(text, start, end).value_or("");
}

std::string response(std::string_view body) {
  return "<P2Control><Response>" + std::string(body) + "</Response></P2Control>";
}

// Every CamCtl element's text, in order.
std::vector<std::string> camctl_commands(std::string_view message) {
  // For example "<CamCtl>A</CamCtl><CamCtl>B</CamCtl>" gives {"A", "B"}; an element that is never
  // closed ends the scan.
  std::vector<std::string> commands;
  for (;;) {
    const auto start = message.find("<CamCtl>");
    if (start == std::string_view::npos) break;
    message.remove_prefix(start + 8);
    const auto end = message.find("</CamCtl>");
    if (end == std::string_view::npos) break;
    commands.emplace_back(message.substr(0, end));
    // The closing tag is left in place; the next search for "<CamCtl>" skips past it.
    message.remove_prefix(end);
  }
  return commands;
}

}  // namespace

struct HcropCamera::Impl {
  asio::io_context io;
  std::optional<tcp::acceptor> acceptor;
  std::optional<udp::socket> telemetry;
  std::vector<std::shared_ptr<tcp::socket>> open;
  std::thread thread;

  // The replies to one message, as the options say; records what arrived.
  static std::vector<std::string> answer(HcropCamera& camera, const std::string& message,
                                         bool& stop_reading) {
    const auto& options = camera.options_;
    camera.note([&] { camera.messages_.push_back(message); });
    // Checks run in order: login, then the environment query, then CamCtl. A message matching none
    // of them gets no reply.
    if (message.find("<Login>") != std::string::npos) {
      camera.note([&] { camera.login_times_.push_back(Clock::now()); });
      if (!options.answer_login) return {};
      // With close_nonce false the Nonce element is left unclosed, to test clients that read a
      // broken challenge.
      std::string challenge = "<Nonce>" + options.nonce + (options.close_nonce ? "</Nonce>" : "");
      if (options.realm) challenge += "<Realm>" + *options.realm + "</Realm>";
      return {response(challenge)};
    }
    if (message.find("<Query Type=\"env\"/>") != std::string::npos) {
      const auto auth = between(message, "<Auth>", "</Auth>");
      camera.note([&] { camera.login_answers_.push_back(auth); });
      if (!options.answer_auth) return {};
      // The expected digest uses an empty nonce when the Nonce was left unclosed, and the default
      // realm when none was sent.
      const transport::HcropChallenge challenge{
          options.close_nonce ? options.nonce : "",
          options.realm.value_or(std::string(transport::hcrop_default_realm))};
      // A mismatched digest still gets a reply, but it carries a login error instead of the model
      // name.
      if (auth != transport::hcrop_auth_digest(options.user_name, options.password, challenge))
        return {response("<Error>Login failed</Error>")};
      return {response("<Env><ModelName>" + options.model_name + "</ModelName></Env>")};
    }
    const auto commands = camctl_commands(message);
    if (commands.empty()) return {};
    const auto auth = between(message, "<Auth>", "</Auth>");
    const auto session_id = between(message, "<SessionID>", "</SessionID>");
    camera.note([&] {
      // Every command is recorded with the message's Auth and SessionID, even when it gets no
      // reply.
      for (const auto& command : commands) camera.camctls_.push_back({auth, session_id, command});
    });
    // Only a session request in first position selects one of the session replies; any commands
    // after it are not answered.
    if (commands.front() == "$Connect:=On") {
      stop_reading = options.stop_reading_after_session;
      using Reply = HcropCameraOptions::SessionReply;
      const auto id = "SessionID=\"" + options.session_id + "\"";
      const auto error = "<Error>" + options.session_error + "</Error>";
      switch (options.session_reply) {
        case Reply::Id:
          return {"<P2Control><Response " + id +
                  "><CamCtl>$Connect:On</CamCtl></Response></P2Control>"};
        case Reply::EmptyId: return {"<P2Control><Response SessionID=\"\"></Response></P2Control>"};
        case Reply::Error: return {response(error)};
        case Reply::IdAndError:
          return {"<P2Control><Response " + id + ">" + error + "</Response></P2Control>"};
        case Reply::Silent: return {};
      }
    }
    std::vector<std::string> replies;
    for (const auto& command : commands) {
      // The leading '$' is dropped for the lookup but kept in the reply. For example "$X:?" is
      // looked up as "X:?" and answered "<CamCtl>$X:…</CamCtl>"; commands with no entry are
      // skipped.
      const auto found = options.answers.find(command.substr(command.starts_with('$') ? 1 : 0));
      if (found == options.answers.end()) continue;
      const auto name = command.substr(0, command.find(':'));
      replies.push_back(response("<CamCtl>" + name + ":" + found->second + "</CamCtl>"));
    }
    return replies;
  }

  // Writes one reply, in small pieces when asked to.
  static asio::awaitable<void> reply(HcropCamera* camera, std::shared_ptr<tcp::socket> socket,
                                     std::string text) {
    // before_reply is written ahead of the reply, in the same pieces.
    text = camera->options_.before_reply + text;
    // When splitting is asked for, text goes out in 5-byte pieces with 2 ms pauses between them;
    // e.g. 12 bytes go out as 5, 5 and 2.
    const std::size_t piece = camera->options_.split_replies ? 5 : text.size();
    asio::steady_timer pause(socket->get_executor());
    for (std::size_t at = 0; at < text.size(); at += piece) {
      const auto bytes = asio::buffer(text.data() + at, std::min(piece, text.size() - at));
      auto [error, written] =
          co_await asio::async_write(*socket, bytes, asio::as_tuple(asio::use_awaitable));
      // A write error abandons the rest of this reply.
      if (error) co_return;
      // An unsplit reply returns after its single write, without pausing.
      if (piece == text.size()) co_return;
      pause.expires_after(std::chrono::milliseconds(2));
      co_await pause.async_wait(asio::as_tuple(asio::use_awaitable));
    }
  }

  // Serves one connection: cuts messages and answers them.
  static asio::awaitable<void> serve(HcropCamera* camera, std::shared_ptr<tcp::socket> socket) {
    // Bytes are kept across reads until a full "</P2Control>" arrives, so a message may span
    // several reads.
    std::string pending;
    std::array<char, 4096> buffer;
    for (;;) {
      auto [error, size] = co_await socket->async_read_some(asio::buffer(buffer),
                                                            asio::as_tuple(asio::use_awaitable));
      if (error) break;
      pending.append(buffer.data(), size);
      bool stop_reading = false;
      for (auto end = pending.find(message_end); end != std::string::npos;
           end = pending.find(message_end)) {
        // Each message's replies are fully written before the next message is answered.
        const std::string message = pending.substr(0, end + message_end.size());
        pending.erase(0, end + message_end.size());
        for (auto& text : answer(*camera, message, stop_reading))
          co_await reply(camera, socket, std::move(text));
      }
      // A stalled camera keeps the connection open and reads nothing more.
      if (stop_reading) co_return;
    }
    // A connection this stand-in dropped is not counted as closed by the client.
    if (!socket->is_open()) co_return;
    // Counted only when the read ended on a socket this camera had not closed itself.
    camera->note([&] { ++camera->closed_; });
    boost::system::error_code ignored;
    socket->close(ignored);
  }

  // Runs `job` on the stand-in's thread and waits for it.
  template <typename Job>
  void run(Job job) {
    // Exceptions from `job` are rethrown on the caller's thread, which is how a failed bind
    // reaches the constructor.
    std::promise<void> done;
    asio::post(io, [&] {
      try {
        job();
        done.set_value();
      } catch (...) {
        done.set_exception(std::current_exception());
      }
    });
    done.get_future().get();
  }
};

HcropCamera::HcropCamera(HcropCameraOptions options)
    : options_(std::move(options)), impl_(std::make_unique<Impl>()) {
  // Keeps io.run busy until the destructor stops it.
  auto work = asio::make_work_guard(impl_->io);
  impl_->thread = std::thread([this, work = std::move(work)] { impl_->io.run(); });

  // A port that cannot be bound fails the constructor; the thread must not
  // outlive it.
  try {
    impl_->run([this] {
      auto& acceptor = impl_->acceptor.emplace(impl_->io);
      // Port 0 binds an ephemeral port, which port_ then reports.
      const tcp::endpoint at(asio::ip::make_address(options_.address), options_.port);
      acceptor.open(at.protocol());
      acceptor.set_option(tcp::acceptor::reuse_address(true));
      acceptor.bind(at);
      acceptor.listen();
      port_ = acceptor.local_endpoint().port();
      if (options_.telemetry) {
        // The telemetry socket always binds the fixed telemetry port on the configured address.
        auto& socket = impl_->telemetry.emplace(impl_->io, udp::v4());
        socket.bind(
            udp::endpoint(asio::ip::make_address(options_.address), transport::hcrop_telemetry_port));
      }
    });
  } catch (...) {
    impl_->io.stop();
    impl_->thread.join();
    throw;
  }

  asio::co_spawn(
      impl_->io,
      [this]() -> asio::awaitable<void> {
        for (;;) {
          // A fresh socket per accept. It is shared with serve and kept in `open` for push and
          // drop_connections.
          auto socket = std::make_shared<tcp::socket>(impl_->io);
          auto [error] =
              co_await impl_->acceptor->async_accept(*socket, asio::as_tuple(asio::use_awaitable));
          // An accept error, such as cancellation at shutdown, stops accepting for good.
          if (error) co_return;
          impl_->open.push_back(socket);
          note([&] { ++connections_; });
          asio::co_spawn(impl_->io, Impl::serve(this, socket), asio::detached);
        }
      },
      asio::detached);

  if (impl_->telemetry) {
    asio::co_spawn(
        impl_->io,
        [this]() -> asio::awaitable<void> {
          // Datagrams longer than 4096 bytes are recorded only up to that size.
          std::array<std::uint8_t, 4096> buffer;
          for (;;) {
            udp::endpoint from;
            auto [error, size] = co_await impl_->telemetry->async_receive_from(
                asio::buffer(buffer), from, asio::as_tuple(asio::use_awaitable));
            if (error == asio::error::operation_aborted) co_return;
            if (error) continue;
            note([&] {
              // Records the bytes, the sender's address and the arrival time, which the tests use
              // for interval checks.
              heartbeats_.push_back({{buffer.begin(), buffer.begin() + size},
                                     from.address().to_string(),
                                     Clock::now()});
            });
          }
        },
        asio::detached);
  }
}

HcropCamera::~HcropCamera() {
  // Stopping before joining leaves pending coroutines unresumed.
  impl_->io.stop();
  impl_->thread.join();
}

std::vector<std::string> HcropCamera::messages() const {
  std::lock_guard lock(mutex_);
  return messages_;
}
std::vector<HcropCamera::Clock::time_point> HcropCamera::login_times() const {
  std::lock_guard lock(mutex_);
  return login_times_;
}
std::vector<std::string> HcropCamera::login_answers() const {
  std::lock_guard lock(mutex_);
  return login_answers_;
}
std::vector<HcropCamera::CamCtl> HcropCamera::camctls() const {
  std::lock_guard lock(mutex_);
  return camctls_;
}
std::vector<HcropCamera::Datagram> HcropCamera::heartbeats() const {
  std::lock_guard lock(mutex_);
  return heartbeats_;
}
int HcropCamera::connections() const {
  std::lock_guard lock(mutex_);
  return connections_;
}
int HcropCamera::closed_connections() const {
  std::lock_guard lock(mutex_);
  return closed_;
}

// Writes synchronously on the io thread to every socket ever accepted, ignoring errors, including
// on sockets that are already closed.
void HcropCamera::push(std::string bytes) {
  impl_->run([&] {
    for (auto& socket : impl_->open) {
      boost::system::error_code ignored;
      asio::write(*socket, asio::buffer(bytes), ignored);
    }
  });
}

// Closing here makes each pending read fail on a closed socket, so serve does not count it as
// closed by the client.
void HcropCamera::drop_connections() {
  impl_->run([&] {
    for (auto& socket : impl_->open) {
      boost::system::error_code ignored;
      socket->shutdown(tcp::socket::shutdown_both, ignored);
      socket->close(ignored);
    }
    impl_->open.clear();
  });
}

// With no `from`, the datagram goes out of the telemetry socket. Otherwise a temporary socket
// bound at `from` on the same port sends it, giving a different source address.
void HcropCamera::send_datagram(std::vector<std::uint8_t> bytes, const std::string& to,
                                const std::string& from) {
  impl_->run([&] {
    const udp::endpoint target(asio::ip::make_address(to), transport::hcrop_telemetry_port);
    if (from.empty()) {
      // Thrown on the io thread, then rethrown to the caller by run.
      if (!impl_->telemetry) throw std::logic_error("the stand-in has no telemetry socket");
      impl_->telemetry->send_to(asio::buffer(bytes), target);
      return;
    }
    udp::socket socket(impl_->io, udp::v4());
    // Binding the telemetry port on another address coexists with the telemetry socket because the
    // address differs.
    socket.bind(udp::endpoint(asio::ip::make_address(from), transport::hcrop_telemetry_port));
    socket.send_to(asio::buffer(bytes), target);
  });
}

}  // namespace tavrin::test
