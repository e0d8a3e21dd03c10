/*
 * Fakes an ONVIF device on top of an HttpPeer. Each request goes to reply_to, which takes the
 * operation from the SOAP body and records the request. It then plays the Answer registered for
 * that operation, or else an empty "<Operation>Response" envelope. The constructor preloads
 * answers for GetCapabilities, GetProfiles, GetStatus and GetImagingSettings, and tests replace
 * them with `answer`. The static envelope, fault and capabilities helpers build bodies for such
 * replacements. answers_ and received_ are shared between the peer's handler and the test's thread
 * under mutex_.
 */
#include "peers/onvif_device.hpp"

#include <pugixml.hpp>

namespace tavrin::test {
namespace {

// Strips a namespace prefix at the last colon: "trt:GetProfiles" gives "GetProfiles", and a name
// with no colon comes back unchanged.
std::string_view local(std::string_view name) {
  std::size_t colon = name.rfind(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// Returns an empty string for an unparsable body, for a root with no Body child, or for an empty
// Body. Body is matched by local name, so any prefix works. The first element child is taken,
// skipping text and whitespace nodes.
std::string operation_of(const std::string& body) {
  pugi::xml_document doc;
  if (!doc.load_string(body.c_str())) return {};
  pugi::xml_node envelope = doc.document_element();
  for (auto child : envelope.children()) {
    if (local(child.name()) == "Body") {
      for (auto operation : child.children()) {
        if (operation.type() == pugi::node_element) return std::string(local(operation.name()));
      }
    }
  }
  return {};
}

// Two profiles: "main_profile", whose video source configuration names a source token, and
// "sub_profile", whose configuration is empty.
const char* kProfiles =
    "<s:Envelope xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\" xmlns:trt=\"http://www.onvif.org/ver10/media/wsdl\""
    " xmlns:tt=\"http://www.onvif.org/ver10/schema\"><s:Body><trt:GetProfilesResponse>"
    "<trt:Profiles token=\"main_profile\" fixed=\"true\"><tt:Name>Main</tt:Name>"
    "<tt:VideoSourceConfiguration token=\"vsc_main\"><tt:SourceToken>vs_source</tt:SourceToken>"
    "</tt:VideoSourceConfiguration></trt:Profiles>"
    "<trt:Profiles token=\"sub_profile\"><tt:Name>Sub</tt:Name>"
    "<tt:VideoSourceConfiguration token=\"vsc_sub\"/></trt:Profiles>"
    "</trt:GetProfilesResponse></s:Body></s:Envelope>";

// Uses other prefixes than the rest, with whitespace between elements. It reports pan 0.5, tilt
// -0.25 and zoom 0.2.
const char* kStatus =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://www.w3.org/2003/05/soap-envelope\""
    " xmlns:ns0=\"http://www.onvif.org/ver20/ptz/wsdl\" xmlns:ns1=\"http://www.onvif.org/ver10/schema\">\n"
    " <SOAP-ENV:Body>\n  <ns0:GetStatusResponse>\n   <ns0:PTZStatus>\n    <ns1:Position>\n"
    "     <ns1:PanTilt x=\"0.5\" y=\"-0.25\" space=\"http://www.onvif.org/ver10/tptz/PanTiltSpaces/PositionGenericSpace\"/>\n"
    "     <ns1:Zoom x=\"0.2\" space=\"http://www.onvif.org/ver10/tptz/ZoomSpaces/PositionGenericSpace\"/>\n"
    "    </ns1:Position>\n    <ns1:UtcTime>2024-01-01T00:00:00Z</ns1:UtcTime>\n"
    "   </ns0:PTZStatus>\n  </ns0:GetStatusResponse>\n </SOAP-ENV:Body>\n</SOAP-ENV:Envelope>\n";

// Written with default namespaces and no prefixes at all, so a client must match by local name.
const char* kImaging =
    "<Envelope xmlns=\"http://www.w3.org/2003/05/soap-envelope\"><Body>"
    "<GetImagingSettingsResponse xmlns=\"http://www.onvif.org/ver20/imaging/wsdl\">"
    "<ImagingSettings xmlns=\"http://www.onvif.org/ver10/schema\">"
    "<BacklightCompensation><Mode>OFF</Mode></BacklightCompensation>"
    "<Brightness>8</Brightness><ColorSaturation>7</ColorSaturation><Contrast>9</Contrast>"
    "<Exposure><Mode>MANUAL</Mode><Gain>5</Gain><ExposureTime>12</ExposureTime><Iris>3</Iris></Exposure>"
    "<Sharpness>6</Sharpness>"
    "<WhiteBalance><Mode>MANUAL</Mode><CrGain>140</CrGain><CbGain>120</CbGain></WhiteBalance>"
    "</ImagingSettings></GetImagingSettingsResponse></Body></Envelope>";

}  // namespace

// mutex_, answers_ and received_ are declared before peer_, so they exist before the handler can
// run. The PTZ address is padded with newlines and spaces, so a client must trim it before use.
OnvifDevice::OnvifDevice() : peer_([this](const HttpPeerRequest& request) { return reply_to(request); }) {
  answer("GetCapabilities", {.body = capabilities("\n      " + service_address("ptz") + "  \n",
                                                   service_address("media"), service_address("imaging"))});
  answer("GetProfiles", {.body = kProfiles});
  answer("GetStatus", {.body = kStatus});
  answer("GetImagingSettings", {.body = kImaging});
}

std::string OnvifDevice::service_address(std::string_view service) const {
  // Uses the port the peer was bound to, so the addresses are only valid for this instance.
  return "http://" + host() + ":" + std::to_string(port()) + "/onvif/" + std::string(service);
}

std::string OnvifDevice::envelope(std::string_view body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><env:Envelope xmlns:env=\"http://www.w3.org/2003/05/soap-envelope\">"
         "<env:Body>" +
         std::string(body) + "</env:Body></env:Envelope>";
}

std::string OnvifDevice::fault(std::optional<std::string_view> text) {
  // Without text the Reason element is left empty.
  std::string reason = text ? "<env:Text xml:lang=\"en\">" + std::string(*text) + "</env:Text>" : "";
  return envelope(
      "<env:Fault><env:Code><env:Value>env:Receiver</env:Value><env:Subcode><env:Value "
      "xmlns:ter=\"http://www.onvif.org/ver10/error\">ter:ActionNotSupported</env:Value></env:Subcode></env:Code>"
      "<env:Reason>" +
      reason + "</env:Reason></env:Fault>");
}

std::string OnvifDevice::capabilities(std::optional<std::string> ptz, std::optional<std::string> media,
                                      std::optional<std::string> imaging) {
  auto service = [](const char* name, const std::optional<std::string>& address) {
    // A missing address leaves that service's element out entirely.
    if (!address) return std::string();
    return "<tt:" + std::string(name) + "><tt:XAddr>" + *address + "</tt:XAddr></tt:" + name + ">";
  };
  // The Device XAddr is fixed and carries no port. The services follow in the order Imaging,
  // Media, PTZ.
  return envelope(
      "<tds:GetCapabilitiesResponse xmlns:tds=\"http://www.onvif.org/ver10/device/wsdl\" "
      "xmlns:tt=\"http://www.onvif.org/ver10/schema\"><tds:Capabilities>"
      "<tt:Device><tt:XAddr>http://127.0.0.1/onvif/device_service</tt:XAddr></tt:Device>" +
      service("Imaging", imaging) + service("Media", media) + service("PTZ", ptz) +
      "</tds:Capabilities></tds:GetCapabilitiesResponse>");
}

void OnvifDevice::answer(const std::string& operation, Answer answer) {
  std::lock_guard lock(mutex_);
  // Replaces any earlier answer for the same operation, including the preloaded ones.
  answers_[operation] = std::move(answer);
}

std::vector<OnvifDevice::Received> OnvifDevice::requests() const {
  std::lock_guard lock(mutex_);
  return received_;
}

HttpPeerReply OnvifDevice::reply_to(const HttpPeerRequest& request) {
  std::string operation = operation_of(request.body);
  // The fallback for unregistered operations: "GetNodes" gets "<GetNodesResponse/>", and an
  // unparsable body gives an empty operation and "<Response/>".
  Answer answer{.body = envelope("<" + operation + "Response/>")};
  {
    std::lock_guard lock(mutex_);
    // The request is recorded and the answer looked up under one lock, so requests() already lists
    // a request before its reply is played.
    received_.push_back({request.target, operation, request.body, request.header("content-type")});
    if (auto found = answers_.find(operation); found != answers_.end()) answer = found->second;
  }
  return play(answer, {{"Content-Type", "application/soap+xml; charset=utf-8"}});
}

}  // namespace tavrin::test
