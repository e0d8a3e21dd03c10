// A stand-in camcorder speaking hcrop over TCP and its UDP telemetry, on
// its own thread. It logs in with a digest challenge, opens a session, answers
// queries from a table, records everything it receives, and misbehaves on
// request (silence, split or merged replies, errors, a stalled reader, drops).
// Its sockets are made on its own thread, which belongs to the network
// namespace of the thread that constructed it.
#pragma once
#include "peers/peer_records.hpp"

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace tavrin::test {

struct HcropCameraOptions {
  std::string address = "127.0.0.1";
  std::uint16_t port = 0;  // 0: a free port, see HcropCamera::port()
  std::string user_name = "op";
  std::string password = "secret";
  std::string nonce = "c0ffee42";
  std::optional<std::string> realm = "P2Realm";  // nothing: the challenge has no realm pair
  bool close_nonce = true;                       // false: "<Nonce>" without "</Nonce>"
  bool answer_login = true;                      // answer a Login with the challenge
  bool answer_auth = true;                       // answer the log-in answer (model name or error)
  std::string model_name = "AG-CX350";
  enum class SessionReply { Id, EmptyId, Error, IdAndError, Silent };
  SessionReply session_reply = SessionReply::Id;
  std::string session_id = "5E55";
  std::string session_error = "Busy";
  // Answers to camera controls, by command without its "$": "Irs:?" -> "1800"
  // answers "$Irs:?" with "$Irs:1800". Commands not listed get no answer. By
  // default the ranges the session asks for when it opens.
  std::map<std::string, std::string> answers = {{"Irs:c", "i1695,8000"},
                                                {"RGain:c", "i-30,30"},
                                                {"BGain:c", "i-30,30"},
                                                {"MPed:c", "i-30,30"}};
  std::string before_reply;    // written in front of every reply, in the same write
  bool split_replies = false;  // replies go out a few bytes at a time
  bool stop_reading_after_session = false;
  bool telemetry = false;  // bind UDP address:49153 and record heartbeats
};

class HcropCamera : public PeerRecords {
 public:
  using Clock = std::chrono::steady_clock;
  struct CamCtl {
    std::string auth;
    std::string session_id;
    std::string command;
  };
  struct Datagram {
    std::vector<std::uint8_t> bytes;
    std::string from;
    Clock::time_point at;
  };

  explicit HcropCamera(HcropCameraOptions options = {});
  ~HcropCamera();
  HcropCamera(const HcropCamera&) = delete;
  HcropCamera& operator=(const HcropCamera&) = delete;

  std::uint16_t port() const { return port_; }

  // What arrived, in order, over all connections.
  std::vector<std::string> messages() const;
  std::vector<Clock::time_point> login_times() const;
  std::vector<std::string> login_answers() const;  // the Auth of each log-in answer
  std::vector<CamCtl> camctls() const;
  std::vector<Datagram> heartbeats() const;
  int connections() const;
  int closed_connections() const;  // ended by the client (end of stream or error)

  // Writes raw bytes to every open connection.
  void push(std::string bytes);
  // Closes every open connection.
  void drop_connections();
  // Sends a datagram to `to`:49153 from the telemetry socket, or from a socket
  // bound to `from`:49153 when given.
  void send_datagram(std::vector<std::uint8_t> bytes, const std::string& to,
                     const std::string& from = {});

 private:
  struct Impl;
  HcropCameraOptions options_;
  std::uint16_t port_ = 0;
  std::vector<std::string> messages_;
  std::vector<Clock::time_point> login_times_;
  std::vector<std::string> login_answers_;
  std::vector<CamCtl> camctls_;
  std::vector<Datagram> heartbeats_;
  int connections_ = 0;
  int closed_ = 0;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tavrin::test
