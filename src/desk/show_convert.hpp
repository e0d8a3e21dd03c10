// Between the desk and a show file: what a saved show keeps of the desk, and
// the desk an opened show gives.
#pragma once
#include "desk/desk.hpp"
#include "desk/show_file.hpp"

#include <string>

namespace tavrin::desk {

// The show that stands for `desk`: every channel without its password (blank
// user names and NDI sources and empty preset records left out), the tally
// without its password, no control-port settings, format kShowFormatVersion.
ShowFile show_file_from_desk(const Desk& desk, std::string saved_at, std::string app_version);

// A desk channel from a show channel: the default channel for its id with the
// show's values over it; a blank name becomes "CAM <id>"; no password.
ChannelConfig show_channel_to_config(const ShowChannel& channel);

// The desk an opened show gives, before normalisation: the show's channels,
// view mode, tally (the current desk's tally password kept only for an "obs"
// source), MIDI map (none: no bindings) and camera state; the show's speeds and
// tracking delay, or the current desk's where the show has none; the current
// desk's control-port settings. Normalising it keeps, for each id 1 to 8, the
// first channel with that id and fills the others with default channels.
Desk desk_from_show(const ShowFile& show, const Desk& current);

}  // namespace tavrin::desk
