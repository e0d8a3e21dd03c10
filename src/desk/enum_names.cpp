#include "desk/enum_names.hpp"

#include <algorithm>

namespace tavrin::desk {
namespace {

// The first name a table gives for the value: the one writers use.
template <typename Enum, std::size_t N>
std::string_view first_name(const core::JsonEnumName<Enum> (&table)[N], Enum value) {
  return std::ranges::find(table, value, &core::JsonEnumName<Enum>::value)->name;
}

}  // namespace

std::string_view name_of(ProtocolKind kind) {
  // "canonCinemaEOS" precedes "genericVisca" in the accepted list but is never written.
  if (kind == ProtocolKind::GenericVisca) return "genericVisca";
  return first_name(kProtocolKindNames, kind);
}
std::string_view name_of(ViscaTransport transport) { return first_name(kViscaTransportNames, transport); }
std::string_view name_of(TallyKind kind) { return first_name(kTallyKindNames, kind); }
std::string_view name_of(MidiBindingKind kind) { return first_name(kMidiBindingKindNames, kind); }

}  // namespace tavrin::desk
