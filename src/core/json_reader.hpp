// Strict JSON reading, value by value, straight from the text.
//
// A JsonReader reads one value at a time at its current position, in the
// order the caller asks for them, and stops at the first problem with one
// error text that names it and ends with " at line L column C": where reading
// stopped, both counted in bytes from 1 (column 1 when nothing has been read
// on that line yet). The texts follow the usual JSON reader forms:
//   invalid type: string "x", expected u8        (found, then expected)
//   invalid value: integer `300`, expected u8    (out of range)
//   missing field `pan`   duplicate field `pan`
//   unknown variant `x`, expected one of `a`, `b`, `c`
//   invalid length 1, expected struct Speeds with 3 elements
//   trailing characters   EOF while parsing an object   expected `,` or `}`
//   recursion limit exceeded                     (arrays/objects 128 deep)
// A reader made from an already parsed value gives the same texts without a
// position.
//
// Reading a record type: give it a `read_json(JsonReader&, T&)` overload in
// its own namespace, usually one call of `read_record`; `read_json_text<T>`
// then reads a whole document and `read_json_value<T>` a parsed value:
//
//   Result<void> read_json(core::JsonReader& in, Speeds& s) {   // s holds the defaults
//     return in.read_record("Speeds", {core::field("pan", s.pan), core::field("tilt", s.tilt),
//                                      core::field("zoom", s.zoom)});
//   }
//   constexpr core::JsonEnumName<TallyKind> kTallyKindNames[] = {{"none", TallyKind::none}, ...};
//   Result<void> read_json(core::JsonReader& in, TallyKind& k) {
//     return core::read_enum(in, "TallyKind", kTallyKindNames, k);
//   }
//   auto speeds = core::read_json_text<Speeds>(core::strip_leading_byte_order_marks(text));
#pragma once
#include "core/result.hpp"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavrin::core {

class JsonReader;

// One field of a record: its key (matched exactly), whether the record must
// have it, and how its value is read. A field that is not required and not
// given keeps the value its target already holds.
struct JsonField {
  std::string_view key;
  bool required = false;
  std::function<Result<void>(JsonReader&)> read;
};

class JsonReader {
 public:
  // Reads `text`, which must outlive the reader; errors carry the line and column.
  explicit JsonReader(std::string_view text);
  explicit JsonReader(const char* text) : JsonReader(std::string_view(text)) {}
  JsonReader(std::string&&) = delete;
  // Reads a value that is already parsed; errors carry no position.
  static JsonReader for_value(const nlohmann::json& value) { return JsonReader(value, 0); }
  // Reads `text`, which must outlive the reader, with errors that carry no
  // position (command arguments, whose texts name no place).
  static JsonReader without_positions(std::string_view text) { return JsonReader(text, false); }
  JsonReader(const JsonReader&) = delete;
  JsonReader& operator=(const JsonReader&) = delete;

  // Scalars. Integers take a JSON integer (no fraction, no exponent) within
  // the type's range; the expected type is named u8, u16, u32, u64, usize,
  // i32, i64. read_f64 takes any number.
  Result<bool> read_bool();
  Result<std::string> read_string();
  Result<double> read_f64();
  Result<std::uint8_t> read_u8();
  Result<std::uint16_t> read_u16();
  Result<std::uint32_t> read_u32();
  Result<std::uint64_t> read_u64();
  Result<std::uint64_t> read_usize();
  Result<std::int32_t> read_i32();
  Result<std::int64_t> read_i64();

  // True after consuming a null; false, consuming nothing, for any other value.
  Result<bool> read_null();

  // A null; any other value is the wrong type, named `expected`.
  Result<void> read_unit(std::string_view expected);

  // The first byte of the next value ('{', '[', '"', ...), past white space,
  // without reading it; none at the end of the text.
  std::optional<char> peek();

  // Where reading stands, for reading the value there again later.
  struct Mark {
    std::size_t offset = 0;
    int depth_left = 0;
  };
  Mark mark() const { return {pos_, depth_left_}; }
  // A reader of the same text that stands at `mark`; its errors give places in
  // the whole text. This reader must outlive it.
  JsonReader reader_at(Mark mark) const;
  // The text from `mark` to where reading stands.
  std::string_view text_since(Mark mark) const { return text_.substr(mark.offset, pos_ - mark.offset); }

  // Any JSON value, checked and dropped.
  Result<void> skip_value();

  // Any JSON value as a tree; within one object a repeated key keeps its last value.
  Result<nlohmann::json> read_value();

  // A JSON array, `element` reading each element. Anything else is the
  // wrong type, named `expected`.
  Result<void> read_list(const std::function<Result<void>(JsonReader&)>& element,
                         std::string_view expected = "a sequence");

  // A JSON object whose keys are data: `entry` gets each key, in document
  // order and repeats included, and reads its value.
  Result<void> read_map(const std::function<Result<void>(std::string key, JsonReader&)>& entry,
                        std::string_view expected = "a map");

  // A record `type_name` (named "struct <type_name>" when the type is wrong):
  // - an object: fields read as their keys come, unknown keys skipped with
  //   their values, a field key given twice is "duplicate field", and at the
  //   end the first required field not given (in field order) is "missing field";
  // - or an array of the field values in field order: trailing fields that are
  //   not required may be left off; too few values is "invalid length",
  //   too many is "trailing characters".
  Result<void> read_record(std::string_view type_name, std::initializer_list<JsonField> fields);

  // An enumeration: a string holding one of `names`, or an object whose only
  // key is the name with null as its value. Gives the index of the name.
  // Another name is "unknown variant" listing `names` in their order.
  Result<std::size_t> read_variant(std::string_view type_name, std::span<const std::string_view> names);

  // An object key that must be the decimal text of an i32 exactly: an
  // optional "-", then digits without a leading zero (0 itself excepted, so
  // "-0" reads as 0).
  // Errors carry the position where reading stands (after the key).
  Result<std::int32_t> parse_i32_key(std::string_view key) const;

  // Only white space may follow the value read last; else "trailing characters".
  Result<void> finish();

  // `message` with the position where reading stands, for errors found by
  // the caller (a value of the right type that is still not acceptable).
  std::string error(std::string_view message) const;

 private:
  struct Number {
    enum class Kind { unsigned_integer, negative_integer, floating } kind;
    std::uint64_t u = 0;
    std::int64_t i = 0;
    double f = 0;
  };

  JsonReader(const nlohmann::json& value, int);
  JsonReader(std::string_view text, bool positions) : text_(text), positions_(positions) {}
  JsonReader(const JsonReader& whole, Mark mark);
  std::optional<char> peek_past_space();
  std::string message_at(std::size_t offset, std::string_view message) const;
  std::unexpected<std::string> fail_here(std::string_view message) const;
  std::unexpected<std::string> fail_at_next(std::string_view message) const;
  std::unexpected<std::string> invalid_type(std::string_view expected);
  Result<void> parse_literal(std::string_view rest);
  Result<Number> parse_number();
  Result<Number> read_number(std::string_view expected);
  template <typename T>
  Result<T> read_integer(std::string_view name);
  Result<std::string> parse_string();
  Result<void> parse_escape(std::string& out);
  Result<std::uint16_t> parse_hex4();
  Result<void> enter();
  void leave() { ++depth_left_; }
  Result<bool> next_item(bool& first, char close, std::string_view eof_text, std::string_view expected_text);
  Result<bool> next_element(bool& first);
  Result<std::optional<std::string>> next_key(bool& first);
  Result<void> expect_colon();
  Result<void> end_list();
  Result<void> end_object();
  void close_for_error(char close);
  Result<void> read_any(nlohmann::json* out);
  Result<void> read_record_array(std::string_view type_name, std::span<const JsonField> fields);
  Result<void> read_record_object(std::span<const JsonField> fields);
  Result<std::size_t> match_variant(const std::string& name, std::span<const std::string_view> names) const;

  std::string owned_;
  std::string_view text_;
  std::size_t pos_ = 0;
  int depth_left_ = 128;
  bool positions_ = true;
};

// A name of an enumeration value; a table of them lists the accepted names
// in the order an error text gives them (aliases included).
template <typename E>
struct JsonEnumName {
  std::string_view name;
  E value;
};

// read_json: reading a T into `out`. Overloads for the plain types are here;
// record and enumeration types add theirs in their own namespace.
Result<void> read_json(JsonReader& in, bool& out);
Result<void> read_json(JsonReader& in, std::string& out);
Result<void> read_json(JsonReader& in, double& out);
Result<void> read_json(JsonReader& in, std::uint8_t& out);
Result<void> read_json(JsonReader& in, std::uint16_t& out);
Result<void> read_json(JsonReader& in, std::uint32_t& out);
Result<void> read_json(JsonReader& in, std::uint64_t& out);
Result<void> read_json(JsonReader& in, std::int32_t& out);
Result<void> read_json(JsonReader& in, std::int64_t& out);
// null reads as absent.
template <typename T>
Result<void> read_json(JsonReader& in, std::optional<T>& out);
// A JSON array; "a sequence" when the type is wrong.
template <typename T>
Result<void> read_json(JsonReader& in, std::vector<T>& out);

// null reads as absent; any other value is read with `read`.
template <typename T, typename Read>
Result<void> read_optional(JsonReader& in, std::optional<T>& out, Read read) {
  auto is_null = in.read_null();
  if (!is_null) return fail(std::move(is_null.error()));
  if (*is_null) {
    out.reset();
    return {};
  }
  T value{};
  if (auto got = read(in, value); !got) return got;
  out = std::move(value);
  return {};
}

template <typename T>
Result<void> read_json(JsonReader& in, std::optional<T>& out) {
  return read_optional(in, out, [](JsonReader& value_in, T& value) { return read_json(value_in, value); });
}

template <typename T>
Result<void> read_json(JsonReader& in, std::vector<T>& out) {
  out.clear();
  return in.read_list([&out](JsonReader& element) -> Result<void> {
    T value{};
    if (auto read = read_json(element, value); !read) return read;
    out.push_back(std::move(value));
    return {};
  });
}

// A field read with read_json; kept as it is when the key is missing.
template <typename T>
JsonField field(std::string_view key, T& target) {
  return {key, false, [&target](JsonReader& in) { return read_json(in, target); }};
}

// A field read with `read(JsonReader&, T&)`; kept as it is when the key is missing.
template <typename T, typename Read>
JsonField field(std::string_view key, T& target, Read read) {
  return {key, false, [&target, read](JsonReader& in) { return read(in, target); }};
}

// A field the record must have.
template <typename T>
JsonField required(std::string_view key, T& target) {
  return {key, true, [&target](JsonReader& in) { return read_json(in, target); }};
}

template <typename T, typename Read>
JsonField required(std::string_view key, T& target, Read read) {
  return {key, true, [&target, read](JsonReader& in) { return read(in, target); }};
}

// An enumeration value by its names (see JsonReader::read_variant).
template <typename E, std::size_t N>
Result<void> read_enum(JsonReader& in, std::string_view type_name, const JsonEnumName<E> (&names)[N], E& out) {
  std::string_view texts[N];
  for (std::size_t i = 0; i < N; ++i) texts[i] = names[i].name;
  auto index = in.read_variant(type_name, texts);
  if (!index) return fail(std::move(index.error()));
  out = names[*index].value;
  return {};
}

// A whole document: one value of type T, starting from `value`, then only
// white space.
template <typename T>
Result<T> read_json_text(std::string_view text, T value = T{}) {
  JsonReader in(text);
  if (auto read = read_json(in, value); !read) return fail(std::move(read.error()));
  if (auto end = in.finish(); !end) return fail(std::move(end.error()));
  return value;
}

// A T from an already parsed value; errors carry no position.
template <typename T>
Result<T> read_json_value(const nlohmann::json& json, T value = T{}) {
  JsonReader in = JsonReader::for_value(json);
  if (auto read = read_json(in, value); !read) return fail(std::move(read.error()));
  return value;
}

// A whole document as a tree (objects keep the last of a repeated key).
Result<nlohmann::json> parse_json(std::string_view text);

}  // namespace tavrin::core
