/*
 * Checks how an http URL is split into host, port, Host header and request target, which URLs are
 * refused, and the status line text for a code.
 */
#include <gtest/gtest.h>

#include "net/http_status.hpp"
#include "net/http_url.hpp"

namespace tavrin::net {
namespace {

struct GoodUrl {
  const char* url;
  const char* host;
  std::uint16_t port;
  const char* host_header;
  const char* target;
};

TEST(HttpUrl, SplitsUsableAddresses) {
  // Port 80 is the default and is left out of the Host header. A missing path becomes "/" and the
  // fragment is dropped. An IPv6 zone given as %25 is decoded in the host but left out of the
  // header, and unsafe or non-ASCII bytes in the target are percent-encoded.
  const GoodUrl cases[] = {
      {"http://10.0.0.5:80/cgi-bin/aw_ptz?cmd=%23O&res=1", "10.0.0.5", 80, "10.0.0.5", "/cgi-bin/aw_ptz?cmd=%23O&res=1"},
      {"http://10.0.0.5", "10.0.0.5", 80, "10.0.0.5", "/"},
      {"HTTP://cam.local:8080?x=1#frag", "cam.local", 8080, "cam.local:8080", "/?x=1"},
      {"http://[::1]:81/onvif/device_service", "::1", 81, "[::1]:81", "/onvif/device_service"},
      {"http://[fe80::1%25eth0]/", "fe80::1%eth0", 80, "[fe80::1]", "/"},
      {"http://h/a b\"<>{}`\x01\xC3\xA9", "h", 80, "h", "/a%20b%22%3C%3E%7B%7D%60%01%C3%A9"},
      {"http://h:/x", "h", 80, "h", "/x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    auto parsed = parse_http_url(c.url);
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(parsed->host, c.host);
    EXPECT_EQ(parsed->port, c.port);
    EXPECT_EQ(parsed->host_header, c.host_header);
    EXPECT_EQ(parsed->target, c.target);
  }
}

TEST(HttpUrl, RefusesWhatItCannotUse) {
  const char* cases[] = {
      "https://10.0.0.5/", "ftp://h/", "10.0.0.5/x", "http://", "http:///x", "http://user@h/",
      "http://h:0/", "http://h:65536/", "http://h:8o/", "http://::1/", "http://[::1/", "http://[::1]x/",
      "http://[nothex::]/", "http://a b/", "http://a\tb/", "http://[fe80::1%eth0]/", "http://h\\x/",
  };
  for (const char* url : cases) {
    SCOPED_TRACE(url);
    EXPECT_FALSE(parse_http_url(url).has_value());
  }
}

TEST(HttpStatus, NumberAndStandardPhrase) {
  EXPECT_EQ(http_status_text(404), "404 Not Found");
  EXPECT_EQ(http_status_text(200), "200 OK");
  EXPECT_EQ(http_status_text(503), "503 Service Unavailable");
  // A code with no standard phrase keeps its number.
  EXPECT_EQ(http_status_text(299), "299 <unknown status code>");
}

}  // namespace
}  // namespace tavrin::net
