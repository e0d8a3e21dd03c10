// The SOAP requests sent to ONVIF cameras: the envelope, the operation bodies
// and the imaging settings fragments.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace tavrin::transport {

// The XML declaration, the Envelope start tag with its six prefixes and
// <soap:Body>: 365 characters.
inline constexpr std::string_view kSoapEnvelopeHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    "<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\""
    " xmlns:tds=\"http://www.onvif.org/ver10/device/wsdl\""
    " xmlns:trt=\"http://www.onvif.org/ver10/media/wsdl\""
    " xmlns:tptz=\"http://www.onvif.org/ver20/ptz/wsdl\""
    " xmlns:timg=\"http://www.onvif.org/ver20/imaging/wsdl\""
    " xmlns:tt=\"http://www.onvif.org/ver10/schema\">"
    "<soap:Body>";
inline constexpr std::string_view kSoapEnvelopeTail = "</soap:Body></soap:Envelope>";

std::string soap_envelope(std::string_view operation);

// Text made safe to stand as element content or an attribute value.
std::string xml_escape(std::string_view text);

// The shortest plain decimal that reads back as the same double: no exponent,
// no trailing zeros, no point for whole values (1, 0.5, -0.25).
std::string format_soap_number(double value);

// Operation bodies. Tokens are the camera's own and are escaped here.
std::string onvif_get_capabilities_body();
std::string onvif_get_profiles_body();
std::string onvif_get_status_body(std::string_view profile_token);
std::string onvif_get_imaging_settings_body(std::string_view video_source_token);
std::string onvif_set_imaging_settings_body(std::string_view video_source_token, std::string_view fragment);
std::string onvif_absolute_zoom_body(std::string_view profile_token, double zoom);
std::string onvif_continuous_move_body(std::string_view profile_token, double pan, double tilt, double zoom);
std::string onvif_stop_body(std::string_view profile_token);
std::string onvif_goto_home_body(std::string_view profile_token);
// Presets are tokened by the desk's preset number minus one.
std::string onvif_goto_preset_body(std::string_view profile_token, std::int32_t preset);
std::string onvif_set_preset_body(std::string_view profile_token, std::int32_t preset);
std::string onvif_remove_preset_body(std::string_view profile_token, std::int32_t preset);

// Imaging settings fragments, one setting each.
std::string onvif_exposure_mode_fragment(bool automatic);
std::string onvif_backlight_fragment(bool on);
std::string onvif_exposure_time_fragment(std::int32_t value);
std::string onvif_iris_fragment(std::int32_t value);
std::string onvif_gain_fragment(std::int32_t value);
std::string onvif_wb_mode_fragment(bool automatic);
std::string onvif_cr_gain_fragment(std::int32_t value);
std::string onvif_cb_gain_fragment(std::int32_t value);
std::string onvif_brightness_fragment(std::int32_t value);
std::string onvif_contrast_fragment(std::int32_t value);
std::string onvif_saturation_fragment(std::int32_t value);
std::string onvif_sharpness_fragment(std::int32_t value);

}  // namespace tavrin::transport
