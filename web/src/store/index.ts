// The page store: the main panel's state, its operations and live updates,
// and the typed native commands and events.
//
// Views read the store's fields and derived values when they draw, register
// a redraw with `subscribe` (called with a channel index when only that
// channel changed, without one otherwise), and change things only through the
// store's operations. Views that own a panel event (menu commands, show
// errors, the camera-state offer, the record alert) set the matching entry of
// `hooks`. Other commands go through `call(store.native, name, args)`.
import type { PanelStore } from './panel_store';

export { PanelStore, apply_audio_change, SPEED_SEND_DELAY_MS, PRESET_TRACKING_DELAY_RANGE } from './panel_store';
export type { FlagStorage, MidiLearnedSubscriber, PanelHooks, RenderSubscriber } from './panel_store';
export { PANEL_EVENTS, subscribe_panel_events } from './panel_events';
export { call, listen, log_line, shell_native } from './native';
export type { CommandArgs, CommandName, CommandReply, EventName, NativeCommands, NativeEvents, NativeSide } from './native';
export { CHANNEL_COUNT, initial_channel_config, initial_channel_state, initial_desk } from './initial';
export type * from './native_types';

/** The window's local storage, or none where the page may not use it. */
export function page_storage(): Storage | undefined {
  try {
    return window.localStorage;
  } catch {
    return undefined;
  }
}

/** A speed change still waiting for its pause is sent when the window goes. */
export function flush_speeds_on_pagehide(store: PanelStore, target: Window): void {
  target.addEventListener('pagehide', () => store.flush_speeds());
}
