// Finding elements in camera answers by local name: prefixes and namespaces
// are ignored, as cameras write them in many ways.
#pragma once
#include <pugixml.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace tavrin::transport {

// The first element below `scope` (a document or an element) with that local
// name, in document order; an empty node when there is none.
pugi::xml_node first_descendant(const pugi::xml_node& scope, std::string_view local_name);

// The first direct child element with that local name.
pugi::xml_node first_child(const pugi::xml_node& parent, std::string_view local_name);

// The element's first child when that child is text, trimmed of white space.
std::optional<std::string> element_text(const pugi::xml_node& element);

// An attribute's value when the element has it.
std::optional<std::string> attribute_text(const pugi::xml_node& element, const char* name);

}  // namespace tavrin::transport
