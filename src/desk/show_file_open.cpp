/*
 * Reads one show file from disk and turns each failure into an operator message. The checks run in
 * a fixed order: the file can be read, it is within the size limit, it is valid UTF-8, it parses
 * as a show once leading byte-order marks are stripped, and its format number is known.
 */
#include "desk/show_file_open.hpp"

#include "core/unicode.hpp"
#include "desk/show_file_read.hpp"
#include "platform/file_read.hpp"

#include <string>

namespace tavrin::desk {

core::Result<ShowFile> read_show_file(const std::filesystem::path& path) {
  auto bytes = platform::read_file_up_to(path, kShowFileSizeLimit);
  if (!bytes) return core::fail("Could not open the show: " + bytes.error());
  // A successful read holding no text means the file went past kShowFileSizeLimit.
  if (!*bytes) return core::fail("That file is not a Tavrin show: the file is larger than 16 MiB");
  const std::string& text = **bytes;
  if (!core::is_valid_utf8(text)) return core::fail("Could not open the show: the file is not valid UTF-8 text");
  auto show = parse_show_file(core::strip_leading_byte_order_marks(text));
  if (!show) return core::fail("That file is not a Tavrin show: " + show.error());
  if (show->version > kShowFormatVersion)
    return core::fail("This show was saved by a newer version of Tavrin (format " + std::to_string(show->version) +
                      "). Update Tavrin to open it.");
  return show;
}

}  // namespace tavrin::desk
