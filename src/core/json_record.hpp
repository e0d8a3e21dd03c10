// One field table per record, driving both its strict reader and its writer.
//
// A record's table is a function template over the record, const or not,
// listing its fields in declaration (and writing) order:
//
//   template <typename Self>  // Speeds or const Speeds
//   auto json_fields(Self& s) {
//     return std::tuple{core::member("pan", s.pan), core::member("tilt", s.tilt), core::member("zoom", s.zoom)};
//   }
//   Result<void> read_json(JsonReader& in, Speeds& s) { return core::read_record(in, "Speeds", json_fields(s)); }
//   JsonTree to_json(const Speeds& s) { return core::write_record(json_fields(s)); }
//
// A field is read with `read_json` and written with `json_value` unless it
// names a codec of its own (a `read(JsonReader&, T&)` and a `write(const T&)`).
// Tables of records that share fields join them with std::tuple_cat.
#pragma once
#include "core/is_optional.hpp"
#include "core/json_reader.hpp"
#include "core/result.hpp"

#include <concepts>
#include <nlohmann/json.hpp>
#include <optional>
#include <ranges>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

namespace tavrin::core {

// Writers build ordered trees: keys come out in table order.
using JsonTree = nlohmann::ordered_json;

template <typename T>
JsonTree json_value(const T& value);

// A value as JSON: null for an absent optional, an array for a list or set,
// the number, boolean or string itself, and for any other type (records and
// enumerations) the `to_json` overload of that type's own namespace.
template <typename T>
JsonTree json_value(const T& value) {
  if constexpr (is_optional<T>::value) {
    return value ? json_value(*value) : JsonTree(nullptr);
  } else if constexpr (std::is_arithmetic_v<T> || std::is_same_v<T, std::string>) {
    return JsonTree(value);
  } else if constexpr (std::ranges::range<T>) {
    JsonTree out = JsonTree::array();
    for (const auto& element : value) out.push_back(json_value<std::ranges::range_value_t<T>>(element));
    return out;
  } else {
    return to_json(value);
  }
}

// The reading and writing of read_json and json_value.
struct PlainCodec {
  template <typename T>
  Result<void> read(JsonReader& in, T& out) const {
    return read_json(in, out);
  }
  template <typename T>
  JsonTree write(const T& value) const {
    return json_value(value);
  }
};

// A codec of a reader `read(JsonReader&, T&)` and a writer `write(const T&)`.
template <typename Read, typename Write>
struct Codec {
  Read read;
  Write write;
};
template <typename Read, typename Write>
Codec(Read, Write) -> Codec<Read, Write>;

// The codec of an optional value: null reads as absent, any other value with
// `inner`; an absent value is written as null.
template <typename Inner>
auto or_null(Inner inner) {
  return Codec{[inner](JsonReader& in, auto& out) {
                 return read_optional(in, out, [&inner](JsonReader& value_in, auto& value) {
                   return inner.read(value_in, value);
                 });
               },
               [inner](const auto& value) { return value ? inner.write(*value) : JsonTree(nullptr); }};
}

template <typename T, typename C>
struct RecordField {
  std::string_view key;
  T& value;  // const when the table only writes
  bool required = false;
  bool omit_when_absent = false;  // an absent optional is left out, not written as null
  C codec;

  // The same field, left out of the writing when its optional value is absent.
  RecordField omitted_when_absent() const {
    RecordField out = *this;
    out.omit_when_absent = true;
    return out;
  }
};

// A field that may be missing: it keeps the value it had (the record's default).
template <typename T, typename C = PlainCodec>
RecordField<T, C> member(std::string_view key, T& value, C codec = {}) {
  return {key, value, false, false, std::move(codec)};
}

// A field the record must have.
template <typename T, typename C = PlainCodec>
RecordField<T, C> must(std::string_view key, T& value, C codec = {}) {
  return {key, value, true, false, std::move(codec)};
}

// Reads record `type_name` (see JsonReader::read_record) with the fields of `table`.
template <typename... F>
Result<void> read_record(JsonReader& in, std::string_view type_name, const std::tuple<F...>& table) {
  return std::apply(
      [&in, type_name](const auto&... f) {
        return in.read_record(type_name, {JsonField{f.key, f.required, [&f](JsonReader& field_in) {
                                                      return f.codec.read(field_in, f.value);
                                                    }}...});
      },
      table);
}

// The record as an object: every field of `table` in table order.
template <typename... F>
JsonTree write_record(const std::tuple<F...>& table) {
  JsonTree out = JsonTree::object();
  std::apply(
      [&out](const auto&... f) {
        auto write_one = [&out](const auto& field) {
          if constexpr (is_optional<std::remove_cvref_t<decltype(field.value)>>::value)
            if (field.omit_when_absent && !field.value) return;
          out[std::string(field.key)] = field.codec.write(field.value);
        };
        (write_one(f), ...);
      },
      table);
  return out;
}

}  // namespace tavrin::core
