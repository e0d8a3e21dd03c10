// The JSON names of the desk's enumerations. Each table lists every name the
// readers accept, in the order their errors list them; `name_of` gives the one
// name the writers write for each value.
#pragma once
#include "core/json_reader.hpp"
#include "core/json_record.hpp"
#include "desk/desk.hpp"

#include <string_view>

namespace tavrin::desk {

inline constexpr core::JsonEnumName<ProtocolKind> kProtocolKindNames[] = {
    {"obsbotTail2", ProtocolKind::ObsbotTail2},
    {"canonCinemaEOS", ProtocolKind::GenericVisca},  // read only
    {"genericVisca", ProtocolKind::GenericVisca},
    {"panasonicAW", ProtocolKind::PanasonicAW},
    {"katoVision", ProtocolKind::KatoVision},
    {"onvif", ProtocolKind::Onvif},
    {"obsbotTailAir", ProtocolKind::ObsbotTailAir},
    {"panasonicHcRop", ProtocolKind::PanasonicHcRop},
};

inline constexpr core::JsonEnumName<ViscaTransport> kViscaTransportNames[] = {
    {"encapsulatedUDP", ViscaTransport::EncapsulatedUDP},
    {"rawTCP", ViscaTransport::RawTCP},
    {"rawUDP", ViscaTransport::RawUDP},
};

inline constexpr core::JsonEnumName<TallyKind> kTallyKindNames[] = {
    {"none", TallyKind::None},
    {"relvo", TallyKind::Relvo},
    {"vMix", TallyKind::VMix},
    {"obs", TallyKind::Obs},
    {"atem", TallyKind::Atem},
};

inline constexpr core::JsonEnumName<MidiBindingKind> kMidiBindingKindNames[] = {
    {"note", MidiBindingKind::Note},
    {"controlChange", MidiBindingKind::ControlChange},
};

std::string_view name_of(ProtocolKind kind);
std::string_view name_of(ViscaTransport transport);
std::string_view name_of(TallyKind kind);
std::string_view name_of(MidiBindingKind kind);

// The name a writer writes.
inline core::JsonTree to_json(ProtocolKind kind) { return std::string(name_of(kind)); }
inline core::JsonTree to_json(ViscaTransport transport) { return std::string(name_of(transport)); }
inline core::JsonTree to_json(TallyKind kind) { return std::string(name_of(kind)); }
inline core::JsonTree to_json(MidiBindingKind kind) { return std::string(name_of(kind)); }

}  // namespace tavrin::desk
