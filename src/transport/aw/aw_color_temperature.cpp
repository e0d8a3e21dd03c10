/*
 * Maps between AW colour-temperature indices and Kelvin through one table of 121 ascending values.
 * The forward lookup checks the range first; the reverse search scans the whole table for the
 * nearest entry.
 */
#include "transport/aw/aw_color_temperature.hpp"

#include <array>
#include <cstdlib>

namespace tavrin::transport {
namespace {

constexpr std::array<std::int32_t, kAwColorTemperatureLastIndex + 1> kKelvin = {
    2000,  2010,  2020,  2040,  2050,  2070,  2080,  2090,  2110,  2120,   //
    2140,  2150,  2170,  2180,  2200,  2210,  2230,  2240,  2260,  2280,   //
    2300,  2310,  2330,  2340,  2360,  2380,  2400,  2420,  2440,  2460,   //
    2480,  2500,  2520,  2540,  2560,  2600,  2620,  2640,  2680,  2700,   //
    2720,  2740,  2780,  2800,  2820,  2850,  2870,  2920,  2950,  2970,   //
    3000,  3020,  3070,  3100,  3120,  3150,  3200,  3250,  3270,  3330,   //
    3360,  3420,  3450,  3510,  3570,  3600,  3660,  3720,  3780,  3840,   //
    3870,  3930,  3990,  4050,  4110,  4170,  4240,  4320,  4360,  4440,   //
    4520,  4600,  4680,  4760,  4840,  4920,  5000,  5100,  5200,  5300,   //
    5400,  5500,  5600,  5750,  5850,  6000,  6150,  6300,  6450,  6650,   //
    6800,  7000,  7150,  7400,  7600,  7800,  8100,  8300,  8600,  8900,   //
    9200,  9600,  10000, 10500, 11000, 11500, 12000, 12500, 13000, 14000,  //
    15000};

}  // namespace

std::optional<std::int32_t> aw_color_temperature_kelvin(std::int64_t index) {
  // Taken as 64-bit so that any caller value, however large or negative, is range-checked before
  // it indexes the table.
  if (index < 0 || index > static_cast<std::int64_t>(kAwColorTemperatureLastIndex)) return std::nullopt;
  return kKelvin[static_cast<std::size_t>(index)];
}

std::uint32_t nearest_aw_color_temperature_index(std::int32_t kelvin) {
  std::size_t best = 0;
  // Differences are taken in 64 bits so that extreme inputs cannot overflow; 2015 K lies 5 from
  // both 2010 (index 1) and 2020 (index 2) and gets 1.
  for (std::size_t i = 1; i < kKelvin.size(); ++i) {
    // Strictly nearer only, so that a tie keeps the lower index.
    if (std::llabs(std::int64_t{kKelvin[i]} - kelvin) < std::llabs(std::int64_t{kKelvin[best]} - kelvin)) best = i;
  }
  // Below 2000 K this is 0; above 15000 K it is 120.
  return static_cast<std::uint32_t>(best);
}

}  // namespace tavrin::transport
