/*
 * Checks two helpers for discovered Relvo services: cutting the instance name out of a full
 * service name, and choosing which instance to connect to. Both tests are table-driven, and each
 * row goes through one EXPECT_EQ.
 */
#include "tally/relvo_tally.hpp"

#include <gtest/gtest.h>

namespace tavrin::tally {
namespace {

using boost::asio::ip::make_address;

TEST(RelvoInstanceName, CutsTheServiceTypeAndTheDotsBeforeIt) {
  // The suffix match is literal and case-sensitive and needs the trailing dot, so any other form
  // comes back whole. Dots just before the suffix are trimmed ("Studio A..." gives "Studio A"),
  // but inner dots stay ("a.b"). A bare suffix gives an empty name, and no separating dot is
  // needed ("x").
  const std::pair<std::string, std::string> cases[] = {
      {"Zeta._relvotally._tcp.local.", "Zeta"},
      {"Studio A..._relvotally._tcp.local.", "Studio A"},
      {"Régie 2 ✓._relvotally._tcp.local.", "Régie 2 ✓"},
      {"a.b._relvotally._tcp.local.", "a.b"},
      {"_relvotally._tcp.local.", ""},
      {"x_relvotally._tcp.local.", "x"},
      {"Zeta._relvotally._tcp.local", "Zeta._relvotally._tcp.local"},
      {"Zeta._RELVOTALLY._tcp.local.", "Zeta._RELVOTALLY._tcp.local."},
      {"", ""},
  };
  for (const auto& [full, name] : cases) EXPECT_EQ(relvo_instance_name(full), name) << full;
}

TEST(PickRelvoService, PreferredWhenUsableElseTheFirstUsableInByteOrder) {
  // a and b differ in both fields, so a failing row shows which one was picked.
  const RelvoInstance a{{make_address("127.0.0.1")}, 1};
  const RelvoInstance b{{make_address("127.0.0.2")}, 2};
  const RelvoInstance no_address{{}, 3};
  struct Case {
    std::optional<std::string> preferred;
    RelvoInstances instances;
    std::optional<RelvoInstance> picked;
  };
  // The preferred name is matched case-sensitively ("b" misses "B"). Without a usable preferred
  // instance, the first usable name in byte order wins, so "Zeta" beats "alpha" because uppercase
  // bytes sort first. An entry with no value or no address is skipped.
  const Case cases[] = {
      {std::nullopt, {{"B", b}, {"A", a}}, a},
      {std::nullopt, {{"alpha", a}, {"Zeta", b}}, b},
      {"B", {{"A", a}, {"B", b}}, b},
      {"b", {{"A", a}, {"B", b}}, a},
      {"B", {{"A", a}, {"B", std::nullopt}}, a},
      {"C", {{"B", b}}, b},
      {std::nullopt, {{"A", std::nullopt}, {"B", b}}, b},
      {std::nullopt, {{"A", std::nullopt}}, std::nullopt},
      {std::nullopt, {}, std::nullopt},
      // An instance without an address is never taken.
      {std::nullopt, {{"A", no_address}, {"B", b}}, b},
      {"A", {{"A", no_address}}, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(pick_relvo_service(c.preferred, c.instances), c.picked);
}

}  // namespace
}  // namespace tavrin::tally
