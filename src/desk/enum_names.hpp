// The JSON names of the desk's enumerations. Each table lists every name the
// readers accept, in the order their errors list them; `name_of` gives the one
// name the writers write for each value.
#pragma once
#include "desk/desk.hpp"

#include <array>
#include <span>
#include <string_view>

namespace tavrin::desk {

template <typename Enum>
struct EnumName {
  std::string_view name;
  Enum value;
};

inline constexpr std::array<EnumName<ProtocolKind>, 8> kProtocolKindNames{{
    {"obsbotTail2", ProtocolKind::ObsbotTail2},
    {"canonCinemaEOS", ProtocolKind::GenericVisca},  // read only
    {"genericVisca", ProtocolKind::GenericVisca},
    {"panasonicAW", ProtocolKind::PanasonicAW},
    {"katoVision", ProtocolKind::KatoVision},
    {"onvif", ProtocolKind::Onvif},
    {"obsbotTailAir", ProtocolKind::ObsbotTailAir},
    {"panasonicHcRop", ProtocolKind::PanasonicHcRop},
}};

inline constexpr std::array<EnumName<ViscaTransport>, 3> kViscaTransportNames{{
    {"encapsulatedUDP", ViscaTransport::EncapsulatedUDP},
    {"rawTCP", ViscaTransport::RawTCP},
    {"rawUDP", ViscaTransport::RawUDP},
}};

inline constexpr std::array<EnumName<TallyKind>, 5> kTallyKindNames{{
    {"none", TallyKind::None},
    {"relvo", TallyKind::Relvo},
    {"vMix", TallyKind::VMix},
    {"obs", TallyKind::Obs},
    {"atem", TallyKind::Atem},
}};

inline constexpr std::array<EnumName<MidiBindingKind>, 2> kMidiBindingKindNames{{
    {"note", MidiBindingKind::Note},
    {"controlChange", MidiBindingKind::ControlChange},
}};

std::string_view name_of(ProtocolKind kind);
std::string_view name_of(ViscaTransport transport);
std::string_view name_of(TallyKind kind);
std::string_view name_of(MidiBindingKind kind);

}  // namespace tavrin::desk
