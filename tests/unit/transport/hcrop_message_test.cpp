/*
 * Tests how hcrop control messages are written and read. Builders for login, challenge answer,
 * session open and camctl are checked against exact strings. The tag and attribute extractors,
 * reply-value and query-result readers, challenge digest, range parser and shutter-label lookup
 * are checked against missing, empty, misplaced and malformed input.
 */
#include "transport/hcrop/hcrop_message.hpp"

#include <gtest/gtest.h>

#include "transport/hcrop/hcrop_auth.hpp"
#include "transport/hcrop/hcrop_range.hpp"
#include "transport/hcrop/hcrop_shutter.hpp"

namespace tavrin::transport {
namespace {

TEST(HcropMessage, FormsAreWrittenExactly) {
  EXPECT_EQ(hcrop_login_message("op"), "<P2Control><Login>op</Login></P2Control>");
  EXPECT_EQ(hcrop_login_answer_message("0123"),
            "<P2Control><Auth>0123</Auth><Query Type=\"env\"/></P2Control>");
  EXPECT_EQ(hcrop_session_open_message("0123"),
            "<P2Control><Auth>0123</Auth><SessionID></SessionID><CamCtl>$Connect:=On</CamCtl>"
            "<CamCtl>$MyName:sRO_VoririzoZur</CamCtl></P2Control>");
  EXPECT_EQ(hcrop_camctl_message("0123", "S9", "$FcSpd:=0"),
            "<P2Control><Auth>0123</Auth><SessionID>S9</SessionID><CamCtl>$FcSpd:=0</CamCtl>"
            "</P2Control>");
}

// Only the user name is escaped (&, < and >), so a name holding closing tags stays text inside
// Login.
TEST(HcropMessage, UserNameIsEscapedInTheLogin) {
  EXPECT_EQ(hcrop_login_message("a<b>&c"),
            "<P2Control><Login>a&lt;b&gt;&amp;c</Login></P2Control>");
  EXPECT_EQ(hcrop_login_message("</Login></P2Control>"),
            "<P2Control><Login>&lt;/Login&gt;&lt;/P2Control&gt;</Login></P2Control>");
}

// The end tag is searched only after the start tag, so an earlier stray end tag is skipped and
// only the first pair is returned. An unclosed or unopened value gives nullopt.
TEST(HcropMessage, ExtractBetween) {
  struct Case {
    std::string_view text, start, end;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {"<Nonce>abc</Nonce>", "<Nonce>", "</Nonce>", "abc"},
      {"<Nonce></Nonce>", "<Nonce>", "</Nonce>", ""},
      {"<Nonce>abc", "<Nonce>", "</Nonce>", std::nullopt},
      {"abc</Nonce>", "<Nonce>", "</Nonce>", std::nullopt},
      {"</Nonce><Nonce>x</Nonce>", "<Nonce>", "</Nonce>", "x"},
      {"<A>1</A><A>2</A>", "<A>", "</A>", "1"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(extract_between(c.text, c.start, c.end), c.expected) << c.text;
}

// Every leading '$' is dropped, and the key ends at the first colon whatever follows.
TEST(HcropMessage, CommandKey) {
  EXPECT_EQ(hcrop_command_key("$Irs:?"), "Irs");
  EXPECT_EQ(hcrop_command_key("$Irs:c"), "Irs");
  EXPECT_EQ(hcrop_command_key("$$KpAlive"), "KpAlive");
  EXPECT_EQ(hcrop_command_key("NdFil:?"), "NdFil");
  EXPECT_EQ(hcrop_command_key("$ShtFix:+1:x"), "ShtFix");
}

// The key must be followed directly by a colon, so "Ir" does not match "Irs". A bare "$Irs:42"
// with no closing tag still finds the key but gives an empty value.
TEST(HcropMessage, ReplyValueAndQueryResult) {
  const std::string_view reply =
      "<P2Control><Response><CamCtl>$Irs:1800</CamCtl><CamCtl>$Clip:sClip01</CamCtl>"
      "<CamCtl>$Mode:sshort</CamCtl><CamCtl>$Nd:!</CamCtl></Response></P2Control>";
  EXPECT_EQ(hcrop_reply_value(reply, "Irs"), "1800");
  EXPECT_EQ(hcrop_reply_value(reply, "Ir"), std::nullopt);
  EXPECT_EQ(hcrop_reply_value("$Irs:42", "Irs"), "");

  // A single leading 's' is removed once, so "ss" gives "s". A lone "!" fails with the key in the
  // message, while "!!" passes as text.
  struct Case {
    std::string_view value;
    core::Result<std::string> expected;
  };
  const Case cases[] = {
      {"1800", "1800"},
      {"sClip01", "Clip01"},
      {"sshort", "short"},
      {"ss", "s"},
      {"On", "On"},
      {"i-30,30", "i-30,30"},
      {"", ""},
      {"!", core::fail("Irs: this camera has no such control")},
      {"!!", "!!"},
  };
  for (const auto& c : cases) EXPECT_EQ(hcrop_query_result("Irs", c.value), c.expected) << c.value;
}

// The attribute must be double-quoted, closed and non-empty. It is found anywhere in the text,
// even after an Error element.
TEST(HcropMessage, SessionId) {
  EXPECT_EQ(hcrop_session_id("<Session SessionID=\"A1B2\"/>"), "A1B2");
  EXPECT_EQ(hcrop_session_id("<Session SessionID=\"\"/>"), std::nullopt);
  EXPECT_EQ(hcrop_session_id("<Session SessionID=A1B2/>"), std::nullopt);
  EXPECT_EQ(hcrop_session_id("<Session SessionID=\"A1B2/>"), std::nullopt);
  EXPECT_EQ(hcrop_session_id("<Error>busy</Error> SessionID=\"7\""), "7");
}

// A missing Realm falls back to a fixed default, while an empty Realm stays empty. An unclosed
// Nonce gives an empty nonce rather than a failure.
TEST(HcropAuth, ChallengeNonceAndRealm) {
  struct Case {
    std::string_view message, nonce, realm;
  };
  const Case cases[] = {
      {"<P2Control><Nonce>n1</Nonce><Realm>cam</Realm></P2Control>", "n1", "cam"},
      {"<P2Control><Nonce>n1</Nonce></P2Control>", "n1", "MovieRemote"},
      {"<P2Control><Nonce>n1</Nonce><Realm></Realm></P2Control>", "n1", ""},
      {"<P2Control><Nonce>n1<Realm>cam</Realm></P2Control>", "", "cam"},
  };
  for (const auto& c : cases) {
    const auto challenge = read_hcrop_challenge(c.message);
    EXPECT_EQ(challenge.nonce, c.nonce) << c.message;
    EXPECT_EQ(challenge.realm, c.realm) << c.message;
  }
}

// The user name goes into the digest unescaped and the password as its UTF-8 bytes. Empty nonce
// and realm still give a digest.
TEST(HcropAuth, DigestOverTheRawTexts) {
  // Expected values computed independently with Python's hashlib.
  EXPECT_EQ(hcrop_auth_digest("op", "secret", {"abc123", "MovieRemote"}),
            "4caa7cd8a6c62e9fbb98f7850336a50a");
  EXPECT_EQ(hcrop_auth_digest("a<b&c", "p\xC3\xA4ssword", {"n0", "cam"}),
            "52938314988941fcc3859e3631092967");
  EXPECT_EQ(hcrop_auth_digest("op", "pw", {"", ""}), "2a46b1a003fc745c3178abfd247877ec");
}

// The text needs the lower-case "i" prefix and exactly two int32 values, with whitespace allowed
// around them. The bounds must be in order: equal bounds pass and "i30,-30" fails.
TEST(HcropRange, Parse) {
  struct Case {
    std::string_view value;
    std::optional<HcropRange> expected;
  };
  const Case cases[] = {
      {"i-30,30", HcropRange{-30, 30}},
      {"i 1 , 99", HcropRange{1, 99}},
      {"i\t-5,\t+5 ", HcropRange{-5, 5}},
      {"i\xC2\xA0"
       "2,3\xE2\x80\x83",
       HcropRange{2, 3}},  // no-break space, em space
      {"i7,7", HcropRange{7, 7}},
      {"i-2147483648,2147483647", HcropRange{INT32_MIN, INT32_MAX}},
      {"i5", std::nullopt},
      {"x1,2", std::nullopt},
      {"i1,2,3", std::nullopt},
      {"i,2", std::nullopt},
      {"i1,", std::nullopt},
      {"i1.5,2", std::nullopt},
      {"i1,2147483648", std::nullopt},
      {"i30,-30", std::nullopt},
      {"I1,2", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_hcrop_range(c.value), c.expected) << c.value;
}

// Lookup needs the exact label, with no trimming and no decimals. A label outside the table, such
// as 1/90, gives nullopt.
TEST(HcropShutter, CodeOfExactLabel) {
  struct Case {
    std::string_view text;
    std::optional<std::uint8_t> expected;
  };
  const Case cases[] = {
      {"1/8000", 9},
      {"1/1250", 17},
      {"1/100", 28},
      {"1/60", 30},
      {"1/25", 34},
      {"1/90", std::nullopt},
      {"1/60 ", std::nullopt},
      {" 1/60", std::nullopt},
      {"", std::nullopt},
      {"1/30.0", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(hcrop_shutter_code(c.text), c.expected) << c.text;
}

}  // namespace
}  // namespace tavrin::transport
