/*
 * Implements MidiPorts on RtMidi's input class, for ALSA or JACK. Listing reuses one client held
 * under a mutex. Each opened port gets a new client of its own, owned by an RtMidiConnection whose
 * address RtMidi gets as the callback context, so messages reach that connection's delivery
 * function until its destructor closes the port. RtMidi failures are caught as exceptions or kept
 * as error text, and they become empty listings or failed results.
 */
#include "platform/rtmidi_ports.hpp"

#include <rtmidi/RtMidi.h>

#include <algorithm>
#include <exception>
#include <filesystem>
#include <mutex>
#include <utility>

namespace tavrin::platform {
namespace {

constexpr const char* kClientName = "Tavrin";
constexpr const char* kInputPortName = "Tavrin input";
// The device ALSA's sequencer is reached through. Without it there is no
// MIDI system, and asking RtMidi would only print the failure at every scan.
constexpr const char* kAlsaSequencer = "/dev/snd/seq";

// Every value other than Jack selects ALSA.
RtMidi::Api rtmidi_api(MidiApi api) { return api == MidiApi::Jack ? RtMidi::UNIX_JACK : RtMidi::LINUX_ALSA; }

// RtMidi reports a failure to this instead of throwing or printing it, once
// the callback is set.
void keep_error(RtMidiError::Type, const std::string& text, void* last_error) {
  *static_cast<std::string*>(last_error) = text;
}

// One RtMidi input client.
struct Client {
  // Declared before input, so it is destroyed after it and is still there for any error that input
  // reports while it is destroyed.
  std::string last_error;
  std::unique_ptr<RtMidiIn> input;
};

core::Result<std::unique_ptr<Client>> open_client(MidiApi api) {
  // The sequencer device is checked before RtMidi is asked, so a machine without it fails here and
  // RtMidi prints nothing.
  if (api == MidiApi::Alsa && !std::filesystem::exists(kAlsaSequencer)) return core::fail("no ALSA sequencer");
  auto client = std::make_unique<Client>();
  try {
    client->input = std::make_unique<RtMidiIn>(rtmidi_api(api), kClientName);
    // The callback is set only after construction, so a failing construction still throws and is
    // caught below.
    client->input->setErrorCallback(&keep_error, &client->last_error);
  } catch (const std::exception& e) {
    return core::fail(e.what());
  }
  return client;
}

std::vector<std::string> port_names(RtMidiIn& input) {
  std::vector<std::string> names;
  try {
    // An exception at any point gives an empty list, never a partial one.
    const unsigned count = input.getPortCount();
    for (unsigned i = 0; i < count; ++i) names.push_back(input.getPortName(i));
  } catch (const std::exception&) {
    return {};
  }
  return names;
}

// The full port name serves as the interface name, and its shortened form as the product name.
MidiPortListing listing_of(const std::string& port_name) { return {rtmidi_product_name(port_name), port_name}; }

class RtMidiConnection final : public MidiConnection {
 public:
  explicit RtMidiConnection(MidiDelivery deliver) : deliver_(std::move(deliver)) {}

  ~RtMidiConnection() override {
    if (!client_) return;
    try {
      client_->input->closePort();
    } catch (const std::exception&) {
    }
    // The client goes first: once it is closed no delivery can still run.
    client_.reset();
  }

  // RtMidi passes the context given to setCallback as the last argument; null or empty messages
  // are dropped, and the timestamp is not used.
  static void on_message(double, std::vector<unsigned char>* message, void* connection) {
    if (message && !message->empty()) static_cast<RtMidiConnection*>(connection)->deliver_(*message);
  }

  // Set by open_port after construction, before the callback is given this object's address.
  std::unique_ptr<Client> client_;

 private:
  MidiDelivery deliver_;
};

class RtMidiPorts final : public MidiPorts {
 public:
  explicit RtMidiPorts(MidiApi api) : api_(api) {}

  std::vector<MidiPortListing> list_ports() override {
    // The lock serialises use of the shared lister. A failed open leaves lister_ empty, so the
    // next call tries again.
    std::lock_guard lock(mutex_);
    if (!lister_) {
      auto client = open_client(api_);
      if (!client) return {};
      lister_ = std::move(*client);
    }
    std::vector<MidiPortListing> ports;
    for (const auto& name : port_names(*lister_->input)) ports.push_back(listing_of(name));
    return ports;
  }

  core::Result<std::unique_ptr<MidiConnection>> open_port(const MidiPortListing& port,
                                                          MidiDelivery deliver) override {
    auto client = open_client(api_);
    if (!client) return core::fail(client.error());
    // The connection exists before the port opens so that its address can be given to setCallback;
    // returning a failure destroys it, and with it the client.
    auto connection = std::make_unique<RtMidiConnection>(std::move(deliver));
    connection->client_ = std::move(*client);
    Client& opened = *connection->client_;
    // Port numbers hold only within one listing: look the port up in the
    // listing of the client that opens it.
    const auto names = port_names(*opened.input);
    // A port matches only when both its names are equal, and its position in this client's own
    // listing is the number passed to openPort.
    const auto found = std::ranges::find_if(names, [&port](const std::string& name) { return listing_of(name) == port; });
    if (found == names.end()) return core::fail("the port is no longer listed");
    try {
      // The three flags ignore system-exclusive, timing and active-sensing messages.
      opened.input->ignoreTypes(true, true, true);
      opened.input->setCallback(&RtMidiConnection::on_message, connection.get());
      opened.input->openPort(static_cast<unsigned>(found - names.begin()), kInputPortName);
    } catch (const std::exception& e) {
      return core::fail(e.what());
    }
    // With the error callback set, openPort can fail without throwing and leave only last_error
    // behind.
    if (!opened.input->isPortOpen())
      return core::fail(opened.last_error.empty() ? "the port did not open" : opened.last_error);
    return std::unique_ptr<MidiConnection>(std::move(connection));
  }

 private:
  const MidiApi api_;
  std::mutex mutex_;
  std::unique_ptr<Client> lister_;  // kept from one listing to the next
};

}  // namespace

std::shared_ptr<MidiPorts> make_rtmidi_ports(MidiApi api) { return std::make_shared<RtMidiPorts>(api); }

// Drops a trailing " client:port" address made of two digit runs: "Keys 20:0" gives "Keys".
// "Keys", "Keys 20:" and "Keys a:0" stay as they are.
std::string rtmidi_product_name(std::string_view port_name) {
  const auto digits = [](std::string_view text) {
    return !text.empty() && std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
  };
  const auto space = port_name.rfind(' ');
  if (space == std::string_view::npos) return std::string(port_name);
  const std::string_view address = port_name.substr(space + 1);
  const auto colon = address.find(':');
  if (colon == std::string_view::npos || !digits(address.substr(0, colon)) || !digits(address.substr(colon + 1)))
    return std::string(port_name);
  return std::string(port_name.substr(0, space));
}

}  // namespace tavrin::platform
