// The application's commands, added to the dispatcher by area.
#pragma once

namespace tavrin::app {
class Dispatcher;
}

namespace tavrin::commands {

// Every command of the application.
void register_commands(app::Dispatcher& dispatcher);

// set_locked, set_selected.
void register_panel_commands(app::Dispatcher& dispatcher);
// ndi_log, ndi_sources, rec_open_settings, rec_get_config, rec_status,
// rec_set_config, rec_set_armed, rec_start, rec_stop.
void register_ndi_commands(app::Dispatcher& dispatcher);
// ndi_start, ndi_stop, ndi_alive, ndi_set_layout, ndi_set_peaking.
void register_ndi_preview_commands(app::Dispatcher& dispatcher);
// control_status, set_control.
void register_control_commands(app::Dispatcher& dispatcher);
// discover_cameras.
void register_discover_commands(app::Dispatcher& dispatcher);

}  // namespace tavrin::commands
