// The application's identity: fixed values built into the program.
#pragma once
#include <string_view>

namespace tavrin::context {

inline constexpr std::string_view product_name = "Tavrin";
inline constexpr std::string_view product_version = "0.8.6";
// Names the data folders and the single-instance objects.
inline constexpr std::string_view identifier = "com.kelmworks.tavrin2";
inline constexpr std::string_view author = "Kelmworks";
inline constexpr std::string_view description = "PTZ shading control";
inline constexpr std::string_view package_name = "tavrin";

}  // namespace tavrin::context

namespace tavrin::context {

// The application origin that serves the page: a secure scheme of our own.
inline constexpr std::string_view application_scheme = "tavrin";
inline constexpr std::string_view application_host = "app";
inline constexpr std::string_view application_origin = "tavrin://app";

}  // namespace tavrin::context
