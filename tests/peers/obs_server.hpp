// A stand-in OBS WebSocket server (obs-websocket 5) on loopback. It greets
// every connection with Hello (with an authentication challenge when it has a
// password), checks the Identify (closing with 4009 "Authentication failed."
// on a wrong answer), answers Identify with Identified, and answers the
// requests a tally source makes from a scene model the test sets up. On
// request it holds answers back until the test releases them (in any order),
// sends everything as binary frames, or never completes the WebSocket
// upgrade. It runs on a thread of its own; every method may be called from the
// test's thread.
#pragma once
#include "peers/peer_records.hpp"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace tavrin::test {

struct ObsSceneItem {
  std::string source;
  bool enabled = true;
  bool group = false;
};

class ObsServer : public PeerRecords {
 public:
  using Clock = std::chrono::steady_clock;

  struct Options {
    std::string password;  // empty: no authentication asked for
    std::string salt = "lM1GncleQOaCu9lT1yeUZhFYnqhsLLP1G5lAGo3ixaI=";
    std::string challenge = "+IxH4CnCiqpX1rM9scsNynZzbOe4KhDeYcTNS3PDaeY=";
    bool binary = false;         // send every message as a binary frame
    bool stall_upgrade = false;  // take the upgrade request and never answer it
  };

  explicit ObsServer(Options options);
  ObsServer() : ObsServer(Options{}) {}
  ~ObsServer();
  ObsServer(const ObsServer&) = delete;
  ObsServer& operator=(const ObsServer&) = delete;

  std::uint16_t port() const { return port_; }

  // The scene model: a scene's (or group's) items, the program and preview
  // scenes and studio mode. Requests are answered from the model as it is
  // when they arrive.
  void set_scene(const std::string& name, std::vector<ObsSceneItem> items);
  void set_program(const std::string& name);
  void set_preview(const std::string& name);
  void set_studio_mode(bool on);

  // From now on, answers wait until `release` sends them (with `on`), or go
  // out at once again (without; those held stay held).
  void hold_answers(bool on = true);
  // Sends the held answer to the request `request_id`.
  void release(const std::string& request_id);

  // Sends an event (op 5) to every identified connection.
  void send_event(const std::string& type, const nlohmann::json& data);

  // Sends `bytes` as one message (text or binary) to every open connection.
  void send_frame(const std::string& bytes, bool binary);
  // Closes every open connection: with a close frame carrying `reason` (none
  // when empty), or, with `abrupt`, by ending the stream without one.
  void close_connections(const std::string& reason, bool abrupt = false);

  // TCP connections accepted so far.
  int connections() const;
  // The upgrade request of each connection, as it came (head only).
  std::vector<std::string> upgrades() const;
  // The messages each connection sent, in the order they were accepted.
  std::vector<std::vector<nlohmann::json>> received() const;
  // The requestType of every request the last connection sent, in order.
  std::vector<std::string> request_types() const;

 private:
  struct Impl;
  std::uint16_t port_ = 0;
  std::vector<std::string> upgrades_;
  std::vector<std::vector<nlohmann::json>> received_;
  int connections_ = 0;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tavrin::test
