// Which host texts may stand in a camera URL.
#include "camera/camera_request.hpp"

#include <gtest/gtest.h>

namespace tavrin::camera {
namespace {

// A host name or IPv4 address, or an IPv6 address in brackets, each with an optional port of 1 to
// 65535, is placed between scheme and path unchanged.
TEST(CameraUrl, APlainHostWithAnOptionalPortGoesInVerbatim) {
  for (const char* host : {"10.0.0.5", "10.0.0.5:8080", "cam-2.studio.local", "cam:1", "[::1]", "[fe80::1]:65535"}) {
    EXPECT_EQ(camera_url("http://", host, "/ws/"), std::string("http://") + host + "/ws/") << host;
  }
}

TEST(CameraUrl, AHostThatWouldChangeWhatTheUrlNamesIsRefused) {
  // These are refused: path, query or fragment marks, user info, whitespace or line breaks,
  // backslashes and percent signs. So are a port that is empty, zero, too large or not all digits,
  // IPv6 without closed brackets, IPv4 in brackets and a zone index.
  for (const char* host : {"", "10.0.0.5/x?", "#", "10.0.0.5#", "10.0.0.5?a", "user@10.0.0.5", "10.0.0.5\r\nX: 1",
                           "10.0.0.5 ", "10.0.0.5\t", "10.0.0.5:", "10.0.0.5:0", "10.0.0.5:65536", "10.0.0.5:80x",
                           "10.0.0.5:8:8", "::1", "[::1", "[::1]x", "[::1]:", "[10.0.0.5]", "[fe80::1%eth0]",
                           "10.0.0.5\\x", "10%2e0.0.5"}) {
    EXPECT_EQ(camera_url("http://", host, "/"), std::unexpected(std::string(kInvalidCameraAddress))) << host;
  }
}

}  // namespace
}  // namespace tavrin::camera
