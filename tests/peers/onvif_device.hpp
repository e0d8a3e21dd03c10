// A stand-in ONVIF device on loopback. It answers SOAP posts to
// /onvif/device_service, /onvif/media, /onvif/ptz and /onvif/imaging with canned
// answers per operation (the local name of the Body's first element), written
// with varied namespace prefixes as real devices do. Answers can be replaced,
// carry faults or error statuses, come late, stall after the head, or never
// come. Every request body is recorded.
#pragma once
#include "peers/http_peer.hpp"

#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrin::test {

class OnvifDevice {
 public:
  using Answer = CannedAnswer;
  struct Received {
    std::string path;
    std::string operation;
    std::string body;
    std::string content_type;
  };

  OnvifDevice();

  void answer(const std::string& operation, Answer answer);
  std::vector<Received> requests() const;
  // The same requests as they came over the wire, with when each arrived and
  // when its answer was written.
  std::vector<HttpPeerRequest> exchanges() const { return peer_.requests(); }
  std::string host() const { return "127.0.0.1"; }
  std::uint16_t port() const { return peer_.port(); }
  // "http://127.0.0.1:<port>/onvif/<service>"
  std::string service_address(std::string_view service) const;

  // A SOAP 1.2 envelope ("env" prefix) around the body.
  static std::string envelope(std::string_view body);
  // A SOAP fault; without text the Reason holds no Text element.
  static std::string fault(std::optional<std::string_view> text);
  // GetCapabilities with the given service addresses (none: the element is left out).
  static std::string capabilities(std::optional<std::string> ptz, std::optional<std::string> media,
                                  std::optional<std::string> imaging);

 private:
  HttpPeerReply reply_to(const HttpPeerRequest& request);

  mutable std::mutex mutex_;
  std::map<std::string, Answer> answers_;
  std::vector<Received> received_;
  HttpPeer peer_;
};

}  // namespace tavrin::test
