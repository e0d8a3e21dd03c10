// A stand-in OBSBOT Tail 2: its HTTP interface and its status socket
// ("/ws/", upgraded on the same port), both on 127.0.0.1, so that one host
// text ("127.0.0.1:<port>") names them as it names a real camera.
//
// Every endpoint answers from a table keyed by method and path; an accepted
// PUT also sets its body's keys in the answer of the GET on the same path, as
// the camera's settings change. An answer can
// carry any status and body, come late, never come, end the connection, leave
// out its length, fall short or stall. The status socket greets each new
// connection with scripted messages and may then close it; the test can send
// to the open sockets or close them at any time.
#pragma once
#include "peers/http_peer.hpp"
#include "peers/peer_records.hpp"
#include "peers/tail2_album.hpp"
#include "peers/tail2_assets.hpp"
#include "peers/tail2_audio.hpp"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tavrin::test {

// Where the camera answers with its settings, the card's state among them.
inline const std::string kSettingInfo = "/camera/sdk/setting_info";

class Tail2Camera : public PeerRecords {
 public:
  using Answer = CannedAnswer;

  struct SocketMessage {
    std::string bytes;
    bool binary = false;
  };

  // Card recording accepted, a card with an hour left, an NDI output of
  // 1920X1080P30, and a card recording of 3840X2160P25 in h265 at 50 of at
  // most 120 Mbit/s, each of which a PUT changes; the audio input of
  // Tail2Audio, the web page and paced file of Tail2Assets, and a cable
  // address of 127.0.0.1 without Wi-Fi.
  Tail2Camera();
  ~Tail2Camera();
  Tail2Camera(const Tail2Camera&) = delete;
  Tail2Camera& operator=(const Tail2Camera&) = delete;

  std::string host() const;
  std::uint16_t port() const { return peer_.port(); }

  // The audio settings and the web page with its file, for requests that have
  // no answer of their own.
  Tail2Audio& audio() { return audio_; }
  Tail2Assets& assets() { return assets_; }

  // The answer to `method` on `path`; an endpoint without one (nor an audio
  // setting, page or file) answers 404.
  void answer(const std::string& method, const std::string& path, Answer answer);

  // What each status socket hears first; with `then_close` it is closed
  // (with a close frame) right after.
  void greet_sockets(std::vector<SocketMessage> messages, bool then_close = false);
  // Sends one message to every open status socket.
  void send(const std::string& bytes, bool binary = false);
  // Closes every open status socket.
  void close_sockets();

  // The card's clip files; every other album endpoint answers from the table.
  Tail2Album& album() { return album_; }

  // Every request (status socket upgrades included) as it arrived.
  std::vector<HttpPeerRequest> requests() const { return peer_.requests(); }
  // How many requests `method` `path` has had.
  std::size_t count(const std::string& method, const std::string& path) const;
  // Status sockets opened so far, and those of them still open.
  std::size_t sockets_opened() const;
  std::size_t sockets_open() const;

 private:
  HttpPeerReply reply_to(const HttpPeerRequest& request);
  // The effect of a PUT the camera accepted; under the lock.
  void take_setting(const HttpPeerRequest& request);
  void opened(std::shared_ptr<WsPeerConnection> connection);
  // Runs `job` on the peer's thread (through a socket's executor) for every
  // open socket.
  void for_each_socket(const std::function<void(WsPeerConnection&)>& job);

  std::map<std::pair<std::string, std::string>, Answer> answers_;
  std::vector<SocketMessage> greeting_;
  bool close_after_greeting_ = false;
  std::vector<std::weak_ptr<WsPeerConnection>> sockets_;
  std::size_t sockets_opened_ = 0;
  Tail2Album album_;
  Tail2Audio audio_;
  Tail2Assets assets_;
  HttpPeer peer_;
};

}  // namespace tavrin::test
