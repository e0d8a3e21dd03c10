// The native events the main panel hears, in the order it subscribes to
// them, and what each does to the store.
import { listen, log_line, type EventName, type NativeEvents } from './native';
import type { PanelStore } from './panel_store';
import { same_json } from './same_json';

type Handler<K extends EventName> = (store: PanelStore, payload: NativeEvents[K]) => void;

/** One row of the event table: the event and what its payload does to the store. */
export interface PanelEvent {
  event: EventName;
  subscribe(store: PanelStore): Promise<() => void>;
}

function on<K extends EventName>(event: K, handler: Handler<K>): PanelEvent {
  return { event, subscribe: (store) => listen(store.native, event, (payload) => handler(store, payload)) };
}

/** A reload whose failure only reaches the console; the store stays partly refreshed. */
async function reload_from_event(store: PanelStore): Promise<boolean> {
  try {
    await store.reload();
    return true;
  } catch (error) {
    console.error('reload', error);
    return false;
  }
}

export const PANEL_EVENTS: readonly PanelEvent[] = [
  on('menu', (store, id) => store.hooks.run_menu_command(id)),
  on('show-state', (store, show) => store.set_show(show)),
  on('desk-reloaded', (store) => void reload_from_event(store)),
  on('locked', (store, locked) => {
    store.locked = locked;
    store.render();
  }),
  on('control-status', (store, control) => {
    store.control = control;
    store.render();
  }),
  on('camera-state-loaded', (store) => {
    void reload_from_event(store).then((reloaded) => {
      if (reloaded) store.hooks.offer_camera_state();
    });
  }),
  on('show-error', (store, text) => store.hooks.show_error(text)),
  on('channel-state', (store, { index, state }) => {
    // A state equal to the one drawn needs no redraw.
    if (same_json(store.states[index], state)) return;
    store.states[index] = state;
    store.render(index);
  }),
  on('audio-state', (store, { index, audio }) => {
    store.audio[index] = audio;
    store.render(index);
  }),
  on('stream-state', (store, { index, stream }) => {
    store.stream[index] = stream;
    store.render(index);
  }),
  on('link-state', (store, { index, link }) => {
    store.link[index] = link;
    store.render(index);
  }),
  on('recording-stopped-unexpectedly', (store, index) => store.hooks.recording_stopped(index)),
  on('tally', (store, snapshot) => {
    store.tally.snapshot = snapshot;
    store.render();
  }),
  on('midi-status', (store, status) => {
    store.midi.status = status;
    store.render();
  }),
  on('midi-learned', (store, { slot, binding }) => store.midi_learned(slot, binding)),
  on('selected', (store, index) => {
    store.selected = index;
    store.page = Math.floor(index / store.strips_per_page());
    store.render();
  }),
];

/**
 * Subscribes the store to every panel event, one after the other. A refused
 * subscription is written to the console and the native log, and the next
 * one is still made, so one failure does not leave the panel deaf to the rest.
 */
export async function subscribe_panel_events(store: PanelStore): Promise<void> {
  for (const { event, subscribe } of PANEL_EVENTS) {
    try {
      await subscribe(store);
    } catch (error) {
      console.error(`could not listen to "${event}":`, error);
      log_line(store.native, `could not listen to "${event}": ${String(error)}`);
    }
  }
}
