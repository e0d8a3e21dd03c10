// What the PTZ bar reads of the page store and calls on it, and its two
// enabling rules for the selected channel.
import type { PanelStore } from '../store';
import { channel_capabilities } from '../tables/channel_rules';

export type PtzStore = Pick<
  PanelStore,
  | 'desk'
  | 'states'
  | 'selected'
  | 'fitScreen'
  | 'is_controllable'
  | 'act'
  | 'set_speed'
  | 'set_preset_tracking_delay'
  | 'set_exposure_recall'
>;

/** Controllable, and its camera pans and tilts. */
export function can_move(store: PtzStore, index: number = store.selected): boolean {
  return store.is_controllable(index) && channel_capabilities(store, index).panTilt;
}

export function can_act(store: PtzStore, index: number = store.selected): boolean {
  return store.is_controllable(index);
}
