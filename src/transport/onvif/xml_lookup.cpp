/*
 * Finds elements in parsed camera answers by local name alone and reads their text or attributes
 * as optional strings. Both finders share has_local_name; the readers give nullopt instead of
 * failing when the content is absent.
 */
#include "transport/onvif/xml_lookup.hpp"

#include "core/unicode.hpp"

#include <cstring>

namespace tavrin::transport {
namespace {

bool has_local_name(const pugi::xml_node& node, std::string_view local_name) {
  if (node.type() != pugi::node_element) return false;
  std::string_view name = node.name();
  // Only the part after the last colon counts, so "tt:Zoom", "ns2:Zoom" and "Zoom" all match
  // "Zoom".
  if (std::size_t colon = name.rfind(':'); colon != std::string_view::npos) name.remove_prefix(colon + 1);
  return name == local_name;
}

}  // namespace

pugi::xml_node first_descendant(const pugi::xml_node& scope, std::string_view local_name) {
  // find_node walks descendants depth first, so the earliest match in document order wins at any
  // depth; scope itself is never tested.
  return scope.find_node([local_name](const pugi::xml_node& node) { return has_local_name(node, local_name); });
}

pugi::xml_node first_child(const pugi::xml_node& parent, std::string_view local_name) {
  for (const auto& child : parent.children()) {
    if (has_local_name(child, local_name)) return child;
  }
  return {};
}

std::optional<std::string> element_text(const pugi::xml_node& element) {
  pugi::xml_node first = element.first_child();
  // Only the first child is read, so an empty element, or one that opens with a comment or a child
  // element, gives nullopt even if text follows.
  if (first.type() != pugi::node_pcdata && first.type() != pugi::node_cdata) return std::nullopt;
  return std::string(core::trim_white_space(first.value()));
}

std::optional<std::string> attribute_text(const pugi::xml_node& element, const char* name) {
  pugi::xml_attribute attribute = element.attribute(name);
  // Unlike element lookup, the attribute name must match exactly, prefix included; an empty
  // attribute gives "" rather than nullopt.
  if (!attribute) return std::nullopt;
  return std::string(attribute.value());
}

}  // namespace tavrin::transport
