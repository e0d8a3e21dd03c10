// The system's MIDI input ports through RtMidi.
#pragma once
#include "platform/midi_ports.hpp"

#include <memory>
#include <string>
#include <string_view>

namespace tavrin::platform {

enum class MidiApi {
  Alsa,  // the ALSA sequencer: the desktop's MIDI system
  Jack,  // a JACK server's MIDI ports (the one JACK_DEFAULT_SERVER names)
};

// Ports of `api`. Listing and opening catch every RtMidi failure: while the
// system cannot be reached there are no ports, and each listing tries again.
std::shared_ptr<MidiPorts> make_rtmidi_ports(MidiApi api);

// The device's name in an RtMidi port name: ALSA's ports end in their
// sequencer address ("nanoKONTROL2:nanoKONTROL2 MIDI 1 20:0"), which changes
// as devices are plugged; the name without it is the same for two alike.
std::string rtmidi_product_name(std::string_view port_name);

}  // namespace tavrin::platform
