/*
 * Checks the JSON text output: the shortest round-trip rendering of doubles, pretty and compact
 * layouts, key order for ordered and sorted objects, exact escaping of scalars, and that written
 * text parses back to an equal value. The double cases are checked in both directions, formatting
 * a value and reading its text back, so each text is both the expected output and proof that it
 * round-trips. Pretty and compact writers are run on the same inputs to show they differ only in
 * layout.
 */
#include "core/json_number.hpp"
#include "core/json_reader.hpp"
#include "core/json_writer.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using nlohmann::json;
using nlohmann::ordered_json;
using tavrin::core::format_shortest_double;
using tavrin::core::write_json_compact;
using tavrin::core::write_json_pretty;

// An integral value keeps ".0" so the text still reads as a double. Fixed notation holds up to
// 9999999999999998 and switches to an exponent at 1e16. Small values stay fixed down to 1e-5 and
// use an exponent from 1e-6.
TEST(ShortestDouble, WritesTheShortestRoundTripTextWithAFraction) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {1.0, "1.0"},
      {0.25, "0.25"},
      {2.5, "2.5"},
      {5.0, "5.0"},
      {-0.0, "-0.0"},
      {0.0, "0.0"},
      {-12.0, "-12.0"},
      {0.1 + 0.2, "0.30000000000000004"},
      {1e15, "1000000000000000.0"},
      {9999999999999998.0, "9999999999999998.0"},
      {1e16, "1e16"},
      {1.5e16, "1.5e16"},
      {123456789012345680.0, "1.2345678901234568e17"},
      {1e-5, "0.00001"},
      {1.25e-5, "0.0000125"},
      {1e-6, "1e-6"},
      {-1.5e-7, "-1.5e-7"},
      {5e-324, "5e-324"},
      {std::numeric_limits<double>::max(), "1.7976931348623157e308"},
  };
  // Each case checks the formatted text, then reads that text back and requires the same double.
  for (const auto& c : cases) {
    EXPECT_EQ(format_shortest_double(c.value), c.text);
    // EXPECT_EQ on doubles treats -0.0 and 0.0 as equal, so only the text check above tells the
    // two zeros apart. 0.1 + 0.2 needs all 17 digits to come back as itself.
    EXPECT_EQ(tavrin::core::read_json_text<double>(c.text).value(), c.value) << c.text;
  }
}

TEST(JsonWriter, PrettyLayoutKeepsDeclarationOrder) {
  // ordered_json keeps insertion order b, a, c, d, e. A plain json would sort these keys instead.
  ordered_json value = {{"b", 1}, {"a", json::array()}, {"c", json::object()}, {"d", {1, {{"x", "y"}}}}, {"e", nullptr}};
  // Empty containers stay on one line as [] and {}. Each nesting level adds two spaces, and no
  // newline follows the closing brace.
  EXPECT_EQ(write_json_pretty(value),
            "{\n"
            "  \"b\": 1,\n"
            "  \"a\": [],\n"
            "  \"c\": {},\n"
            "  \"d\": [\n"
            "    1,\n"
            "    {\n"
            "      \"x\": \"y\"\n"
            "    }\n"
            "  ],\n"
            "  \"e\": null\n"
            "}");
  // The compact form has no space after ':' or ','.
  EXPECT_EQ(write_json_compact(value), R"({"b":1,"a":[],"c":{},"d":[1,{"x":"y"}],"e":null})");
}

TEST(JsonWriter, SortedObjectsOrderKeysByTheirUtf8BytesAtEveryLevel) {
  // Plain json sorts keys by bytes. "A" (0x41) comes before "a" (0x61), and "a" before "ab"
  // because a prefix sorts first. Number-like keys sort as text, so "-1" (0x2D) < "10" < "2". The
  // two-byte key starting 0xC3 follows every ASCII key.
  json value = {{"b", 1}, {"\xC3\xA9", 2}, {"ab", 3}, {"a", {{"10", 1}, {"2", 2}, {"-1", 3}}}, {"A", true}};
  EXPECT_EQ(write_json_compact(value), "{\"A\":true,\"a\":{\"-1\":3,\"10\":1,\"2\":2},\"ab\":3,\"b\":1,\"\xC3\xA9\":2}");
}

TEST(JsonWriter, WritesScalarsExactly) {
  const struct {
    json value;
    const char* text;
  } cases[] = {
      {json("\"\\/\b\f\n\r\t\x01\x1f\x7f \xC3\xA9\xF0\x9F\x98\x80"),
       "\"\\\"\\\\/\\b\\f\\n\\r\\t\\u0001\\u001f\x7f \xC3\xA9\xF0\x9F\x98\x80\""},
      {json(std::string("a\0b", 3)), "\"a\\u0000b\""},
      {json(2.0), "2.0"},
      {json(0.5), "0.5"},
      {json(std::nan("")), "null"},
      {json(-std::numeric_limits<double>::infinity()), "null"},
      {json(-5), "-5"},
      {json(std::numeric_limits<std::uint64_t>::max()), "18446744073709551615"},
      {json(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808"},
      {json(false), "false"},
  };
  // Scalars have no layout, so pretty and compact output must match.
  for (const auto& c : cases) {
    EXPECT_EQ(write_json_compact(c.value), c.text);
    EXPECT_EQ(write_json_pretty(c.value), c.text);
  }
}

TEST(JsonWriter, WrittenTextReadsBackToTheSameValue) {
  // 1e300 and the empty array and object inside an array of arrays test number and nesting edges
  // on the way back.
  const json value = json::parse(R"({"a":[1,-2,2.5,1e300,"\u00e9\n",{"b":null,"c":[[],{}]}],"z":true})");
  for (const auto& text : {write_json_compact(value), write_json_pretty(value)}) {
    auto back = tavrin::core::parse_json(text);
    // If parsing fails, ASSERT returns from the test before the dereferences below, and the
    // message shows the parse error.
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(*back, value);
    // Writing the parsed value again gives the same pretty text, so the output is stable across a
    // round trip.
    EXPECT_EQ(write_json_pretty(*back), write_json_pretty(value));
  }
}

}  // namespace
