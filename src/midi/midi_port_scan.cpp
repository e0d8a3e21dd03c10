/*
 * Keeps the open MIDI connections in step with the ports the system lists. scan_midi_ports holds
 * scan_mutex throughout and lists the ports, dropping repeated keys. It removes vanished ports
 * from the values and from the connections. It then opens each new port with a delivery closure
 * and records it in both maps. close_midi_ports empties both under the same mutex.
 */
#include "midi/midi_port_scan.hpp"

#include "midi/midi_input_handler.hpp"

#include <algorithm>
#include <cstdint>
#include <set>
#include <utility>
#include <vector>

namespace tavrin::midi {
namespace {

struct FoundPort {
  std::string key;
  std::string name;
  platform::MidiPortListing listing;
};

std::vector<FoundPort> list_found_ports(platform::MidiPorts* system) {
  std::vector<FoundPort> found;
  // With no port system the list is empty, so every known port counts as vanished.
  if (!system) return found;
  std::set<std::string> keys;
  for (auto& listing : system->list_ports()) {
    std::string key = midi_port_key(listing);
    // A repeated key fails the set insert, so the first listing with that key wins.
    if (!keys.insert(key).second) continue;
    found.push_back({std::move(key), midi_port_display_name(listing), std::move(listing)});
  }
  return found;
}

// Each connection keeps its own running-status byte across deliveries, and
// reaches the state only while it exists.
platform::MidiDelivery deliver_to(std::weak_ptr<MidiInputState> state) {
  // Each closure owns its running-status byte, so one per connection; the weak pointer stops a
  // connection, which the state owns, from keeping the state alive.
  return [state = std::move(state), running_status = std::uint8_t{0}](std::span<const std::uint8_t> bytes) mutable {
    handle_midi_input(state, bytes, running_status);
  };
}

}  // namespace

std::string midi_port_display_name(const platform::MidiPortListing& port) {
  return port.product_name.empty() ? "MIDI Source" : port.product_name;
}

std::string midi_port_key(const platform::MidiPortListing& port) {
  return port.interface_name.empty() ? midi_port_display_name(port) : port.interface_name;
}

void scan_midi_ports(const std::shared_ptr<MidiInputState>& state) {
  std::lock_guard scan(state->scan_mutex);
  auto found = list_found_ports(state->port_system.get());

  // Ports no longer listed leave the table; listed ones already in it stay.
  const auto vanished = state->values.update([&found](MidiInputState::Values& values) {
    std::vector<std::string> gone;
    for (auto it = values.ports.begin(); it != values.ports.end();) {
      const bool listed = std::ranges::any_of(found, [&it](const FoundPort& port) { return port.key == it->first; });
      if (listed) {
        ++it;
      } else {
        gone.push_back(it->first);
        it = values.ports.erase(it);
      }
    }
    // From here on `found` holds only keys not yet in the table.
    std::erase_if(found, [&values](const FoundPort& port) { return values.ports.contains(port.key); });
    return gone;
  });
  // Connections are closed after the values update has returned, with only scan_mutex held.
  for (const auto& key : vanished) state->connections.erase(key);

  std::size_t opened = 0;
  for (auto& port : found) {
    // port_system is non-null here, because without it `found` is empty.
    auto connection = state->port_system->open_port(port.listing, deliver_to(state));
    if (!connection) continue;  // tried again at the next scan
    state->values.update([&port](MidiInputState::Values& values) { values.ports[port.key] = port.name; });
    state->connections[port.key] = std::move(*connection);
    ++opened;
  }

  // At most one status goes out per scan, however many ports changed.
  if (!vanished.empty() || opened > 0) state->status_sink(midi_status_snapshot(*state));
}

void close_midi_ports(MidiInputState& state) {
  std::lock_guard scan(state.scan_mutex);
  state.connections.clear();
  state.values.update([](MidiInputState::Values& values) { values.ports.clear(); });
}

}  // namespace tavrin::midi
