/*
 * Exercises JsonReader through sample types: enums read from name tables, a record whose fields
 * all default, one whose fields are all required, and an integer-keyed map, combined in Channel.
 * The tests cover the object and array forms of records, error texts with the line and column
 * where reading stopped, integer range checks and the nesting limit. They also cover reading
 * parsed nlohmann::json values, whose errors carry no position, and parse_json building whole
 * trees.
 */
#include "core/json_reader.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace sample {

using tavrin::core::JsonReader;
using tavrin::core::Result;

enum class Kind { note, control_change };
// read_enum matches the text against this table. With two names, errors read "expected `note` or
// `controlChange`".
constexpr tavrin::core::JsonEnumName<Kind> kKindNames[] = {{"note", Kind::note}, {"controlChange", Kind::control_change}};
Result<void> read_json(JsonReader& in, Kind& out) { return tavrin::core::read_enum(in, "Kind", kKindNames, out); }

enum class Protocol { tail, visca, aw };
// Two names map to visca, so "canon" and "visca" read the same. Errors list all four spellings in
// table order.
constexpr tavrin::core::JsonEnumName<Protocol> kProtocolNames[] = {
    {"tail", Protocol::tail}, {"canon", Protocol::visca}, {"visca", Protocol::visca}, {"aw", Protocol::aw}};
Result<void> read_json(JsonReader& in, Protocol& out) {
  return tavrin::core::read_enum(in, "Protocol", kProtocolNames, out);
}

// Every field has a default.
struct Speeds {
  std::int32_t pan = 12;
  std::int32_t tilt = 10;
  std::int32_t zoom = 4;
};
Result<void> read_json(JsonReader& in, Speeds& s) {
  using tavrin::core::field;
  // field makes a key optional, so a missing key keeps the member default: 12, 10 and 4.
  return in.read_record("Speeds", {field("pan", s.pan), field("tilt", s.tilt), field("zoom", s.zoom)});
}

// Every field is required.
struct Binding {
  Kind kind = Kind::note;
  std::uint8_t channel = 0;
  std::uint8_t number = 0;
};
Result<void> read_json(JsonReader& in, Binding& b) {
  using tavrin::core::required;
  // required makes a missing key an error that names the key.
  return in.read_record("Binding", {required("kind", b.kind), required("channel", b.channel), required("number", b.number)});
}

// An object keyed by decimal integers; a repeated key keeps the later value.
Result<void> read_numbered(JsonReader& in, std::map<std::int32_t, bool>& out) {
  // read_map passes each key's text and a reader positioned at its value. Returning a failure
  // stops the whole read with that error.
  return in.read_map([&out](std::string key, JsonReader& value) -> Result<void> {
    // The key text must be exact decimal, so "01" is refused here even though it would parse as 1.
    auto number = value.parse_i32_key(key);
    if (!number) return tavrin::core::fail(number.error());
    auto flag = value.read_bool();
    if (!flag) return tavrin::core::fail(flag.error());
    // Assignment rather than insert means a repeated key overwrites: "2":true followed by
    // "2":false leaves false.
    out[*number] = *flag;
    return {};
  });
}

// Two required fields first, then optional ones.
struct Channel {
  std::uint64_t id = 1;
  std::string name = "CAM 1";
  std::uint16_t port = 52381;
  std::optional<std::string> tally_key;
  std::optional<Binding> binding;
  Protocol protocol = Protocol::tail;
  std::vector<std::int32_t> stored;
  std::map<std::int32_t, bool> tracking;
  Speeds speeds;
  double delay = 0;
};
Result<void> read_json(JsonReader& in, Channel& c) {
  using tavrin::core::field;
  using tavrin::core::required;
  // The list order is also the element order of the array form, ten in all. An array may stop
  // after the required leading elements, but not before them.
  return in.read_record("Channel", {required("id", c.id), required("name", c.name), field("port", c.port),
                                    field("tallyKey", c.tally_key), field("binding", c.binding),
                                    field("protocol", c.protocol), field("stored", c.stored),
                                    field("tracking", c.tracking, read_numbered), field("speeds", c.speeds),
                                    field("delay", c.delay)});
}

}  // namespace sample

namespace {

using tavrin::core::parse_json;
using tavrin::core::read_json_text;
using tavrin::core::read_json_value;

struct ErrorCase {
  const char* text;
  const char* error;
};

// Success yields "(read)", so a case that wrongly parses shows up as a readable mismatch in the
// table test.
std::string channel_error(const std::string& text) {
  auto read = read_json_text<sample::Channel>(text);
  return read ? "(read)" : read.error();
}

TEST(JsonRecordReader, ReadsFieldsInAnyOrderWithDefaultsAndUnknownKeys) {
  auto c = read_json_text<sample::Channel>(
      R"({"x":{"deep":[1,{"y":null}]},"name":"Cam\u00e9 \ud83d\ude00","id":7,"x":2,
          "binding":{"number":5,"channel":1,"kind":"controlChange"},"stored":[3,1],"tracking":{"2":true,"-1":false,"2":false},
          "speeds":[20],"tallyKey":null,"protocol":{"canon":null},"delay":2})");
  ASSERT_TRUE(c) << c.error();
  EXPECT_EQ(c->id, 7u);
  EXPECT_EQ(c->name, "Cam\xC3\xA9 \xF0\x9F\x98\x80");
  EXPECT_EQ(c->port, 52381);
  EXPECT_FALSE(c->tally_key);
  ASSERT_TRUE(c->binding);
  EXPECT_EQ(c->binding->kind, sample::Kind::control_change);
  EXPECT_EQ(c->binding->channel, 1);
  EXPECT_EQ(c->binding->number, 5);
  EXPECT_EQ(c->protocol, sample::Protocol::visca);
  EXPECT_EQ(c->stored, (std::vector<std::int32_t>{3, 1}));
  // Key "2" appears twice and the later false wins. The -1 key is accepted.
  EXPECT_EQ(c->tracking, (std::map<std::int32_t, bool>{{-1, false}, {2, false}}));
  EXPECT_EQ(c->speeds.pan, 20);
  EXPECT_EQ(c->speeds.tilt, 10);
  EXPECT_EQ(c->speeds.zoom, 4);
  EXPECT_EQ(c->delay, 2.0);
}

TEST(JsonRecordReader, ReadsTheArrayFormWithTrailingOptionalFieldsLeftOff) {
  // Array elements go by position: 5 is id, "five" is name, 80 is port and "k" is tallyKey. The
  // members left off keep their defaults.
  auto c = read_json_text<sample::Channel>(R"([5,"five",80,"k"])");
  ASSERT_TRUE(c) << c.error();
  EXPECT_EQ(c->id, 5u);
  EXPECT_EQ(c->port, 80);
  EXPECT_EQ(c->tally_key, "k");
  EXPECT_FALSE(c->binding);
}

TEST(JsonRecordReader, ErrorsNameTheProblemAndWhereReadingStopped) {
  // Columns are 1-based and mark where reading stopped. In `{"id":1,"id":2`, column 12 is the
  // closing quote of the second key, so duplicates are caught once the key ends. `{"id":-1}` fails
  // at column 8, the number's last digit. 1e2 and -0 count as floating point, and 2^64 overflows
  // u64 and is also reported as floating point.
  const ErrorCase cases[] = {
      // Record rules.
      {R"({"id":1,"id":2,"name":""})", "duplicate field `id` at line 1 column 12"},
      {R"({"id":1,"i\u0064":1})", "duplicate field `id` at line 1 column 17"},
      {R"({"id":1})", "missing field `name` at line 1 column 8"},
      {R"({"name":"a","port":1})", "missing field `id` at line 1 column 21"},
      {"{\n  \"name\": \"a\"\n}", "missing field `id` at line 3 column 1"},
      {R"([1])", "invalid length 1, expected struct Channel with 10 elements at line 1 column 3"},
      {R"([1,"a",1,null,null,"tail",[],{},{},0,5])", "trailing characters at line 1 column 38"},
      {R"("x")", "invalid type: string \"x\", expected struct Channel at line 1 column 3"},
      {R"(null)", "invalid type: null, expected struct Channel at line 1 column 4"},
      {R"({"id":1,"name":"a","binding":{"kind":"note","channel":1}})",
       "missing field `number` at line 1 column 56"},
      {R"({"id":1,"name":"a","binding":[]})", "invalid length 0, expected struct Binding with 3 elements at line 1 column 31"},
      // Integers.
      {R"({"id":-1})", "invalid value: integer `-1`, expected u64 at line 1 column 8"},
      {R"({"id":1.5})", "invalid type: floating point `1.5`, expected u64 at line 1 column 9"},
      {R"({"id":1e2})", "invalid type: floating point `100.0`, expected u64 at line 1 column 9"},
      {R"({"id":-0})", "invalid type: floating point `-0.0`, expected u64 at line 1 column 8"},
      {R"({"id":18446744073709551616})",
       "invalid type: floating point `1.8446744073709552e19`, expected u64 at line 1 column 26"},
      {R"({"id":1,"name":"","port":65536})", "invalid value: integer `65536`, expected u16 at line 1 column 30"},
      {R"({"id":1,"name":"","port":80.0})", "invalid type: floating point `80.0`, expected u16 at line 1 column 29"},
      {R"({"id":1,"name":"","speeds":{"pan":3000000000}})",
       "invalid value: integer `3000000000`, expected i32 at line 1 column 44"},
      {R"({"id":1,"name":"","speeds":{"pan":-2147483649}})",
       "invalid value: integer `-2147483649`, expected i32 at line 1 column 45"},
      {R"({"id":1,"name":"","binding":{"kind":"note","channel":256,"number":1}})",
       "invalid value: integer `256`, expected u8 at line 1 column 56"},
      // Other types.
      {R"({"id":"7"})", "invalid type: string \"7\", expected u64 at line 1 column 9"},
      {R"({"id":[7]})", "invalid type: sequence, expected u64 at line 1 column 6"},
      {R"({"id":{}})", "invalid type: map, expected u64 at line 1 column 6"},
      {R"({"id":true})", "invalid type: boolean `true`, expected u64 at line 1 column 10"},
      {R"({"id":1,"name":null})", "invalid type: null, expected a string at line 1 column 19"},
      {R"({"id":1,"name":5})", "invalid type: integer `5`, expected a string at line 1 column 16"},
      {R"({"id":1,"name":"","tallyKey":3})", "invalid type: integer `3`, expected a string at line 1 column 30"},
      {R"({"id":1,"name":"","stored":{}})", "invalid type: map, expected a sequence at line 1 column 27"},
      {R"({"id":1,"name":"","tracking":[]})", "invalid type: sequence, expected a map at line 1 column 29"},
      {R"({"id":1,"name":"","delay":"1"})", "invalid type: string \"1\", expected f64 at line 1 column 29"},
      {R"({"id":1,"name":"","speeds":null})", "invalid type: null, expected struct Speeds at line 1 column 31"},
      {"{\"id\":\"a\\\"b\\n\\u0007\"}", "invalid type: string \"a\\\"b\\n\\u{7}\", expected u64 at line 1 column 20"},
      // Enumerations.
      {R"({"id":1,"name":"","protocol":"Visca"})",
       "unknown variant `Visca`, expected one of `tail`, `canon`, `visca`, `aw` at line 1 column 36"},
      {R"({"id":1,"name":"","protocol":{"nope":null}})",
       "unknown variant `nope`, expected one of `tail`, `canon`, `visca`, `aw` at line 1 column 36"},
      {R"({"id":1,"name":"","binding":["pitch",1,1]})",
       "unknown variant `pitch`, expected `note` or `controlChange` at line 1 column 36"},
      {R"({"id":1,"name":"","protocol":1})", "invalid type: integer `1`, expected enum Protocol at line 1 column 30"},
      {R"({"id":1,"name":"","protocol":{"aw":1}})", "invalid type: integer `1`, expected unit at line 1 column 36"},
      {R"({"id":1,"name":"","protocol":{"aw":null,"tail":null}})", "expected value at line 1 column 39"},
      // Map keys checked by the caller.
      {R"({"id":1,"name":"","tracking":{"01":true}})",
       "invalid value: expected key to be a number in quotes at line 1 column 35"},
      {R"({"id":1,"name":"","tracking":{"2147483648":true}})",
       "invalid value: integer `2147483648`, expected i32 at line 1 column 43"},
      // Syntax.
      {"", "EOF while parsing a value at line 1 column 1"},
      {"   \n ", "EOF while parsing a value at line 2 column 1"},
      {R"({"id":1)", "EOF while parsing an object at line 1 column 7"},
      {R"({"id":1,"name":"a"} x)", "trailing characters at line 1 column 21"},
      {R"({"id":1,"name":"a"}})", "trailing characters at line 1 column 20"},
      {R"({"id" 1})", "expected `:` at line 1 column 7"},
      {R"({"id":1 "name":"a"})", "expected `,` or `}` at line 1 column 9"},
      {R"({"id":1,})", "trailing comma at line 1 column 9"},
      {R"({id:1})", "key must be a string at line 1 column 2"},
      {R"({"x":[1,]})", "trailing comma at line 1 column 9"},
      {R"({"x":[1 2]})", "expected `,` or `]` at line 1 column 9"},
      {R"({"x":nul})", "expected ident at line 1 column 9"},
      {R"({"x":tru)", "EOF while parsing a value at line 1 column 8"},
      {R"({"x":01})", "invalid number at line 1 column 7"},
      {R"({"x":1.})", "invalid number at line 1 column 8"},
      {R"({"x":1e})", "invalid number at line 1 column 8"},
      {R"({"x":-})", "invalid number at line 1 column 7"},
      {R"({"x":+1})", "expected value at line 1 column 6"},
      {R"({"x":1e400})", "number out of range at line 1 column 10"},
      {R"({"x":"\q"})", "invalid escape at line 1 column 8"},
      {R"({"x":"\u12G4"})", "invalid escape at line 1 column 12"},
      {R"({"x":"\udc00"})", "lone leading surrogate in hex escape at line 1 column 12"},
      {R"({"x":"\ud800x"})", "unexpected end of hex escape at line 1 column 13"},
      {R"({"x":"\ud800\u0041"})", "lone leading surrogate in hex escape at line 1 column 18"},
      {"{\"x\":\"a\x01\"}", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 8"},
      {"{\"x\":\"a\xC3\"}", "invalid unicode code point at line 1 column 9"},
      {R"({"x":"abc)", "EOF while parsing a string at line 1 column 9"},
      {"{\n  \"id\": 1,\n  \"id\": 2\n}", "duplicate field `id` at line 3 column 6"},
  };
  // Each text is read as a full Channel, and only the first error is compared.
  for (const auto& c : cases) EXPECT_EQ(channel_error(c.text), c.error) << c.text;
}

TEST(JsonRecordReader, IntegerKeysMustBeExactDecimalText) {
  tavrin::core::JsonReader in("");
  for (const char* bad : {"01", "+1", "1.0", "1e2", " 1", "1 ", "", "-", "a", "-01", "--1", "00"}) {
    EXPECT_EQ(in.parse_i32_key(bad).error(), "invalid value: expected key to be a number in quotes at line 1 column 1") << bad;
  }
  EXPECT_EQ(in.parse_i32_key("0").value(), 0);
  // "-0" is accepted as 0, although "-01" and "00" are refused.
  EXPECT_EQ(in.parse_i32_key("-0").value(), 0);
  EXPECT_EQ(in.parse_i32_key("-1").value(), -1);
  EXPECT_EQ(in.parse_i32_key("10").value(), 10);
  EXPECT_EQ(in.parse_i32_key("-2147483648").value(), INT32_MIN);
  EXPECT_EQ(in.parse_i32_key("-2147483649").error(), "invalid value: integer `-2147483649`, expected i32 at line 1 column 1");
}

TEST(JsonRecordReader, AcceptanceDuplicateKeyInOneRecord) {
  // In `{"pan":1,"pan":2}`, column 14 is the closing quote of the second "pan".
  auto read = read_json_text<sample::Speeds>(R"({"pan":1,"pan":2})");
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error(), "duplicate field `pan` at line 1 column 14");
}

TEST(JsonRecordReader, UnknownKeysMayRepeatAndDuplicatesCountOnlyForFields) {
  // The repeated pan sits inside the skipped value of the unknown key "x", so it never counts as a
  // duplicate field of Speeds.
  EXPECT_TRUE(read_json_text<sample::Speeds>(R"({"x":1,"x":{"pan":1,"pan":2},"tilt":3})"));
}

TEST(JsonRecordReader, ReportsTheFirstErrorInDocumentOrder) {
  // A type error before a syntax error further on is the one reported.
  EXPECT_EQ(read_json_text<sample::Speeds>(R"({"pan":"x", oops)").error(),
            "invalid type: string \"x\", expected i32 at line 1 column 10");
}

TEST(JsonRecordReader, NestingOf128LevelsIsRefused) {
  const auto nested = [](int levels) { return std::string(levels, '[') + std::string(levels, ']'); };
  // 127 levels pass. The 128th '[' fails at column 128.
  EXPECT_TRUE(parse_json(nested(127)));
  EXPECT_EQ(parse_json(nested(128)).error(), "recursion limit exceeded at line 1 column 128");
  // Skipped values count too.
  const std::string deep = R"({"x":)" + nested(127) + "}";
  // The enclosing object adds a level, so its 127 arrays reach the limit. The failure comes 5
  // characters further on, at column 132.
  EXPECT_EQ(read_json_text<sample::Speeds>(deep).error(), "recursion limit exceeded at line 1 column 132");
}

TEST(JsonRecordReader, ReadsPlainValues) {
  bool flag = false;
  const std::string text = "[true]";
  tavrin::core::JsonReader from_string(text);
  // read_list calls the lambda once for each element, and the lambda reads it with the bool
  // overload of read_json.
  EXPECT_TRUE(from_string.read_list([&flag](tavrin::core::JsonReader& in) { return read_json(in, flag); }));
  EXPECT_TRUE(flag);
  EXPECT_EQ(read_json_text<double>("2").value(), 2.0);
  EXPECT_EQ(read_json_text<double>("-2.5e-3").value(), -0.0025);
  // An exponent too small underflows to 0.0 and is accepted, while 1e400 above is an error.
  EXPECT_EQ(read_json_text<double>("1e-400").value(), 0.0);
  EXPECT_EQ(read_json_text<double>("0.1").value(), 0.1);
  EXPECT_EQ(read_json_text<std::uint64_t>("18446744073709551615").value(), 18446744073709551615u);
  EXPECT_EQ(read_json_text<std::int64_t>("-9223372036854775808").value(), INT64_MIN);
  EXPECT_EQ(read_json_text<std::int32_t>(" \t\r\n-2147483648 \n").value(), INT32_MIN);
  EXPECT_EQ(read_json_text<std::string>(R"("\"\\\/\b\f\n\r\t\u0000")").value(), std::string("\"\\/\b\f\n\r\t\0", 9));
  EXPECT_EQ(read_json_text<std::optional<bool>>("null").value(), std::nullopt);
  EXPECT_EQ(read_json_text<std::optional<bool>>("false").value(), false);
}

TEST(JsonValueReader, ErrorsFromParsedValuesCarryNoPosition) {
  using nlohmann::json;
  // Reading from an nlohmann::json value keeps the same wording but adds no " at line ... column
  // ..." suffix.
  EXPECT_EQ(read_json_value<std::uint64_t>(json(-1)).error(), "invalid value: integer `-1`, expected u64");
  EXPECT_EQ(read_json_value<std::int32_t>(json(2.5)).error(), "invalid type: floating point `2.5`, expected i32");
  EXPECT_EQ(read_json_value<bool>(json("yes")).error(), "invalid type: string \"yes\", expected a boolean");
  EXPECT_EQ(read_json_value<std::string>(json(nullptr)).error(), "invalid type: null, expected a string");
  EXPECT_EQ(read_json_value<sample::Binding>(json::parse(R"({"kind":"note","channel":1})")).error(),
            "missing field `number`");
  EXPECT_EQ(read_json_value<sample::Speeds>(json::parse(R"({"pan":5})")).value().pan, 5);
  // for_value wraps a parsed value in a reader. read_usize refuses a negative number with the same
  // error style.
  auto index = tavrin::core::JsonReader::for_value(json(-1));
  EXPECT_EQ(index.read_usize().error(), "invalid value: integer `-1`, expected usize");
}

TEST(JsonValueParser, BuildsTreesWithTheLastOfARepeatedKey) {
  // A repeated key in a plain tree keeps the later value ("state"), whereas in records a repeated
  // field is an error. 1.0 stays a float and the maximum u64 stays unsigned.
  auto v = parse_json(R"({"id":{"n":1},"cmd":"lock","cmd":"state","f":1.0,"u":18446744073709551615,"i":-3})");
  ASSERT_TRUE(v) << v.error();
  EXPECT_EQ((*v)["cmd"], "state");
  EXPECT_EQ((*v)["id"], nlohmann::json({{"n", 1}}));
  EXPECT_TRUE((*v)["f"].is_number_float());
  EXPECT_TRUE((*v)["u"].is_number_unsigned());
  EXPECT_EQ((*v)["i"].get<std::int64_t>(), -3);
  // Column 4 is the second '{', where the trailing text begins.
  EXPECT_EQ(parse_json("{} {}").error(), "trailing characters at line 1 column 4");
  EXPECT_EQ(parse_json("[1 ").error(), "EOF while parsing a list at line 1 column 3");
  EXPECT_EQ(parse_json("[1,\n2,\n").error(), "EOF while parsing a value at line 3 column 1");
}

}  // namespace
