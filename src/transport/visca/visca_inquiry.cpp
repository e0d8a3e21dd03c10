/*
 * Holds one row per inquiry kind, indexed by the enum's value, giving the kind's name and the two
 * bytes that follow 81 09 in its inquiry packet. Both functions first check the kind against the
 * table size, since a cast can give a value past the last enumerator. The builder wraps the row's
 * bytes as a ViscaPacket, and sends AiTrackingGeneric and out-of-range kinds to a fixed generic
 * inquiry.
 */
#include "transport/visca/visca_inquiry.hpp"

#include <array>

namespace tavrin::transport {
namespace {

struct InquiryRow {
  std::string_view name;
  std::uint8_t first;
  std::uint8_t second;
};

// Indexed by kind. AiTrackingGeneric has three bytes and is built apart.
constexpr std::array<InquiryRow, kViscaInquiryKindCount> kInquiries{{
    {"PanTiltPosition", 0x06, 0x12},
    {"ZoomPosition", 0x04, 0x47},
    {"FocusMode", 0x04, 0x38},
    {"FocusPosition", 0x04, 0x48},
    {"ExposureMode", 0x04, 0x39},
    {"Shutter", 0x04, 0x4A},
    {"Gain", 0x04, 0x4C},
    {"Iris", 0x04, 0x4B},
    {"Backlight", 0x04, 0x33},
    {"ExposureCompensation", 0x04, 0x4E},
    {"Flicker", 0x04, 0x55},
    {"ImageStyle", 0x04, 0x40},
    {"Brightness", 0x04, 0x4D},
    {"Contrast", 0x04, 0xA2},
    {"Saturation", 0x04, 0xA3},
    {"Sharpness", 0x04, 0xA4},
    {"Hue", 0x04, 0xA5},
    {"WhiteBalanceMode", 0x04, 0x35},
    {"RedGain", 0x04, 0x43},
    {"BlueGain", 0x04, 0x44},
    {"ColorTemperature", 0x04, 0x20},
    {"Record", 0x04, 0x66},
    {"Orientation", 0x04, 0x67},
    {"AiTracking", 0x8E, 0x00},
    {"TrackMode", 0x8E, 0x01},
    {"TrackSpeed", 0x8E, 0x02},
    {"AutoZoom", 0x8E, 0x03},
    {"OnlyMe", 0x8E, 0x04},
    {"AiTrackingGeneric", 0x7E, 0x04},
    {"FlickerKato", 0x04, 0x32},
    {"SharpnessKato", 0x04, 0x42},
}};

bool in_table(ViscaInquiryKind kind) { return static_cast<int>(kind) < kViscaInquiryKindCount; }

}  // namespace

std::string_view visca_inquiry_name(ViscaInquiryKind kind) {
  return in_table(kind) ? kInquiries[static_cast<std::size_t>(kind)].name : std::string_view{};
}

ViscaPacket build_visca_inquiry(ViscaInquiryKind kind) {
  if (!in_table(kind) || kind == ViscaInquiryKind::AiTrackingGeneric) {
    static constexpr std::array<std::uint8_t, 6> kGeneric{0x81, 0x09, 0x7E, 0x04, 0x3A, 0xFF};
    // The dereference holds because these 6 bytes hold FF only at their end, which from_bytes
    // accepts.
    return *ViscaPacket::from_bytes(kGeneric);
  }
  const InquiryRow& row = kInquiries[static_cast<std::size_t>(kind)];
  // No row's two bytes are FF, so every 5-byte packet built here also passes from_bytes.
  const std::array<std::uint8_t, 5> bytes{0x81, 0x09, row.first, row.second, 0xFF};
  return *ViscaPacket::from_bytes(bytes);
}

}  // namespace tavrin::transport
