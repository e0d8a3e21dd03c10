// A page store over a scripted native side for the settings dialog's tests:
// the desk loads from `desk`, apply_configs answers with the desk the
// configurations make, and the store hears the panel events.
import { initial_channel_state, initial_desk } from '../../../web/src/store/initial';
import { PanelStore } from '../../../web/src/store/panel_store';
import { subscribe_panel_events } from '../../../web/src/store/panel_events';
import type { ChannelConfig, Desk } from '../../../web/src/store/native_types';
import { SettingsDialog } from '../../../web/src/settings/settings_dialog';
import { FakeNative, settle } from './fake_native';

const nulls = Array.from({ length: 8 }, () => null);

export function settings_native(desk: Desk = initial_desk()): FakeNative {
  return new FakeNative()
    .answer('get_desk', desk)
    .answer('snapshot_all', Array.from({ length: 8 }, () => initial_channel_state()))
    .answer('get_tally', { config: desk.tally, snapshot: { status: 'Off', states: {}, discoveredRelvo: [] } })
    .answer('get_midi', { map: { bindings: {} }, status: { sources: [], learningFor: null, lastReceived: null }, catalogue: [] })
    .answer('show_state', { name: 'Untitled', path: null, dirty: false })
    .answer('control_status', { listening: true, port: 9110, clients: 0, error: null, addresses: [] })
    .answer('audio_all', nulls)
    .answer('stream_all', nulls)
    .answer('link_all', nulls)
    .answer('ndi_sources', [])
    .answer('midi_learn', null)
    .answer('midi_cancel_learn', null)
    .answer('set_midi_map', null)
    .answer_with('apply_configs', (args) => ({ ...desk, channels: structuredClone(args.configs as ChannelConfig[]) }));
}

export interface OpenSettings {
  native: FakeNative;
  store: PanelStore;
  dialog: SettingsDialog;
  /** The first element under the dialog that matches. */
  find<T extends HTMLElement>(selector: string): T;
  /** The row of channel `id` (1..8). */
  row(id: number): HTMLElement;
}

// The dialogs the tests opened: each asks for NDI sources every 2 s while open.
const opened: SettingsDialog[] = [];

/** Closes every dialog a test opened, so that no poll outlives its test. */
export function close_settings(): void {
  for (const dialog of opened.splice(0)) dialog.close();
}

export async function open_settings(native: FakeNative = settings_native()): Promise<OpenSettings> {
  const store = new PanelStore(native);
  await store.load();
  await subscribe_panel_events(store);
  const dialog = SettingsDialog.open(store);
  opened.push(dialog);
  await settle();
  const find = <T extends HTMLElement>(selector: string): T => dialog.overlay.querySelector<T>(selector)!;
  return { native, store, dialog, find, row: (id) => find(`.settings-row[data-channel="${id}"]`) };
}

export function type_into(field: HTMLInputElement, text: string): void {
  field.focus();
  field.value = text;
  field.dispatchEvent(new Event('input', { bubbles: true }));
}

export function choose(select: HTMLSelectElement, value: string): void {
  select.value = value;
  select.dispatchEvent(new Event('change', { bubbles: true }));
}

export function press(key: string): void {
  (document.activeElement ?? document.body).dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true }));
}

export const button_named = (root: ParentNode, text: string): HTMLButtonElement =>
  [...root.querySelectorAll<HTMLButtonElement>('button')].find((button) => button.textContent === text)!;
