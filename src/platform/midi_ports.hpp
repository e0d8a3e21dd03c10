// The system's MIDI input ports as MIDI input sees them: a listing, and input
// connections opened on a listed port. A failure is never thrown: a machine
// without a MIDI system lists no ports and opens none.
#pragma once
#include "core/result.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace tavrin::platform {

// One input port as the system lists it now.
struct MidiPortListing {
  std::string product_name;    // the device's own name; empty when the system gives none
  std::string interface_name;  // unique per port while it is plugged in; may be empty
  bool operator==(const MidiPortListing&) const = default;
};

// Takes the bytes of one delivered message, on the system's MIDI thread.
using MidiDelivery = std::function<void(std::span<const std::uint8_t>)>;

// An open input connection; destroying it closes the port (its errors are
// ignored), after which no delivery runs any more.
class MidiConnection {
 public:
  virtual ~MidiConnection() = default;
};

class MidiPorts {
 public:
  virtual ~MidiPorts() = default;

  // The input ports, in the system's order.
  virtual std::vector<MidiPortListing> list_ports() = 0;

  // Looks `port` up again by both its names (port numbers shift as devices
  // come and go) and opens it with system-exclusive, timing and
  // active-sensing messages ignored. The error says why it could not be.
  virtual core::Result<std::unique_ptr<MidiConnection>> open_port(const MidiPortListing& port,
                                                                  MidiDelivery deliver) = 0;
};

}  // namespace tavrin::platform
