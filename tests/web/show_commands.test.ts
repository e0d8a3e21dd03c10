// @vitest-environment jsdom
// The keyboard shortcuts, the menu-command switch and the show actions over a
// real store, the scripted native side and scripted file dialogs.
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { DialogOptions } from '../../web/src/bridge';
import { RecordingStore } from '../../web/src/recording/recording_store';
import { run_menu_command } from '../../web/src/show/menu_commands';
import { install_shortcut_handler, shortcut_command, type ShortcutKey } from '../../web/src/show/shortcuts';
import type { FileDialogs } from '../../web/src/show/show_files';
import { initial_channel_state, initial_desk } from '../../web/src/store/initial';
import { PanelStore } from '../../web/src/store/panel_store';
import type { ShowState } from '../../web/src/store/native_types';
import { FakeNative, settle } from './support/fake_native';
import { close_open_dialogs } from './support/open_dialogs';

afterEach(async () => {
  await close_open_dialogs();
  document.body.innerHTML = '';
  vi.restoreAllMocks();
});

describe('shortcut lookup', () => {
  const press = (key: string, held = ''): ShortcutKey => ({
    key,
    ctrlKey: held.includes('ctrl'),
    metaKey: held.includes('meta'),
    altKey: held.includes('alt'),
    shiftKey: held.includes('shift'),
  });

  it.each([
    ['n', 'ctrl', 'new-show'],
    ['o', 'meta', 'open-show'],
    ['s', 'ctrl', 'save-show'],
    ['S', 'ctrl shift', 'save-show-as'],
    ['s', 'ctrl shift', 'save-show-as'],
    ['s', 'ctrl alt', null],
    ['s', 'meta alt', null],
    ['s', '', null],
    ['s', 'shift', null],
    ['4', 'ctrl', 'show-four'],
    ['8', 'ctrl', 'show-eight'],
    ['9', 'ctrl', 'show-ndi'],
    ['6', 'ctrl', 'show-ndi-grid-1'],
    ['7', 'ctrl', 'show-ndi-grid-2'],
    ['5', 'ctrl', null],
    ['ArrowRight', 'ctrl', 'next-page'],
    ['ArrowRight', 'ctrl shift', 'next-page'],
    ['ArrowLeft', 'meta', 'previous-page'],
    ['l', 'ctrl', 'lock'],
    ['L', 'ctrl shift', null],
    ['r', 'ctrl', 'reconnect'],
    ['r', 'ctrl shift', 'record-ndi'],
    ['e', 'ctrl', null],
    ['e', 'ctrl shift', 'record-armed'],
    ['i', 'ctrl', null],
    ['I', 'ctrl shift', 'recording-settings'],
    ['k', 'ctrl shift', 'camera-clips'],
    ['k', 'ctrl', null],
    ['c', 'ctrl', null],
  ])('%s with [%s] is %s', (key, held, id) => {
    expect(shortcut_command(press(key, held))).toBe(id);
  });
});

describe('shortcut handler', () => {
  function rig(): { ran: string[]; key(target: EventTarget, key: string, shift?: boolean): boolean } {
    const ran: string[] = [];
    install_shortcut_handler(window, (id) => ran.push(id));
    return {
      ran,
      // Returns whether the key kept its default action.
      key: (target, key, shift = false) =>
        target.dispatchEvent(new KeyboardEvent('keydown', { key, ctrlKey: true, shiftKey: shift, bubbles: true, cancelable: true })),
    };
  }

  it('in a text field runs only the save commands and leaves every other key to the field', () => {
    const { ran, key } = rig();
    const field = document.body.appendChild(Object.assign(document.createElement('input'), { type: 'text' }));
    const area = document.body.appendChild(document.createElement('textarea'));
    expect([key(field, 'l'), key(area, 'ArrowLeft'), key(field, 'c')]).toEqual([true, true, true]);
    expect([key(field, 'S', true), key(area, 's')]).toEqual([false, false]);
    expect(ran).toEqual(['save-show-as', 'save-show']);
  });

  it('elsewhere runs the command before any element sees the key, and prevents its default', () => {
    const { ran, key } = rig();
    const button = document.body.appendChild(document.createElement('button'));
    const checkbox = document.body.appendChild(Object.assign(document.createElement('input'), { type: 'checkbox' }));
    const seen: string[] = [];
    button.addEventListener('keydown', (event) => seen.push(event.key));
    expect([key(button, 'l'), key(checkbox, 'ArrowRight'), key(button, 'c')]).toEqual([false, false, true]);
    expect(ran).toEqual(['lock', 'next-page']);
    expect(seen).toEqual(['l', 'c']);
  });
});

// A desk with every channel online and configured, over a native side that
// answers the commands the switch sends.
function answering(native = new FakeNative()): FakeNative {
  for (const command of ['set_view_mode', 'set_locked', 'connect_all', 'act', 'album_open', 'rec_start', 'rec_open_settings'])
    native.answer(command, null);
  return native;
}

function rig(native = answering()) {
  const store = new PanelStore(native);
  store.desk.channels.forEach((channel, index) => Object.assign(channel, { host: `10.0.0.${index + 1}`, isEnabled: true }));
  store.states.forEach((_, index) => (store.states[index] = { ...initial_channel_state(), status: 'online' }));
  const recording = new RecordingStore(native);
  const saved: DialogOptions[] = [];
  const opened: DialogOptions[] = [];
  const chosen = { save: null as string | null, open: null as string | string[] | null };
  const dialogs: FileDialogs = {
    save: async (options) => (saved.push(options), chosen.save),
    open: async (options) => (opened.push(options), chosen.open),
  };
  const run = async (id: string): Promise<void> => {
    run_menu_command(store, recording, id, dialogs);
    await settle();
  };
  return { native, store, recording, run, saved, opened, chosen };
}

const dialog_text = (): string | null | undefined => document.querySelector('.dialog-text')?.textContent;
const dialog_title = (): string | null | undefined => document.querySelector('.dialog-title')?.textContent;
const show = (change: Partial<ShowState> = {}): ShowState => ({ name: 'Untitled', path: null, dirty: false, ...change });

describe('menu commands', () => {
  it.each([
    ['show-four', ['set_view_mode', { mode: 'four' }]],
    ['show-ndi', ['set_view_mode', { mode: 'ndi' }]],
    ['show-ndi-grid-2', ['set_view_mode', { mode: 'ndiGrid2' }]],
    ['lock', ['set_locked', { locked: true }]],
    ['reconnect', ['connect_all', {}]],
    ['record-ndi', ['rec_start', {}]],
    ['recording-settings', ['rec_open_settings', {}]],
    ['camera-clips', ['album_open', { index: 5 }]],
  ])('%s sends %j', async (id, [command, args]) => {
    const { native, store, run } = rig();
    store.selected = 5;
    await run(id);
    expect(native.calls).toEqual([{ command, args }]);
  });

  it.each(['exit', 'recording', 'quit-all', ''])('%j does nothing', async (id) => {
    const { native, store, run } = rig();
    const before = structuredClone({ desk: store.desk, page: store.page, locked: store.locked });
    await run(id);
    expect(native.calls).toEqual([]);
    expect({ desk: store.desk, page: store.page, locked: store.locked }).toEqual(before);
    expect(document.querySelector('.modal-overlay')).toBeNull();
  });

  it('pages turn within the page count, as the toolbar turns them', async () => {
    const { store, run } = rig();
    store.desk.viewMode = 'four';
    const pages: number[] = [];
    store.subscribe(() => pages.push(store.page));
    for (const id of ['next-page', 'next-page', 'previous-page', 'previous-page']) await run(id);
    expect(pages).toEqual([1, 1, 0, 0]);
  });

  it('record-armed toggles the armed cameras only while the panel is unlocked', async () => {
    const { native, store, run } = rig();
    store.desk.channels[1].recordArmed = true;
    store.desk.channels[4].recordArmed = true;
    store.locked = true;
    await run('record-armed');
    expect(native.calls_of('act')).toEqual([]);
    store.locked = false;
    await run('record-armed');
    expect(native.calls_of('act')).toEqual([
      { index: 1, action: { type: 'setRecording', value: true } },
      { index: 4, action: { type: 'setRecording', value: true } },
    ]);
  });

  it('a refused camera-clips shows the error dialog with the native text', async () => {
    const { native, run } = rig(answering().reject('album_open', 'This camera has no SD card to look at.'));
    await run('camera-clips');
    expect(native.calls_of('album_open')).toEqual([{ index: 0 }]);
    expect([dialog_title(), dialog_text()]).toEqual(['Tavrin', 'This camera has no SD card to look at.']);
    expect(document.querySelector('.dialog')!.classList.contains('error')).toBe(true);
  });

  it('store-state asks as the Store button does before replacing a stored state', async () => {
    const { native, store, run } = rig(answering().answer('store_camera_state', initial_desk()));
    store.desk.cameraState = { takenAt: '2026-03-05T14:05:00', cameras: [{ id: 1, name: 'CAM 1', settings: {} }] };
    await run('store-state');
    expect(dialog_title()).toBe('Store Camera State');
    expect(native.calls_of('store_camera_state')).toEqual([]);
    document.querySelector<HTMLButtonElement>('.dialog-ok')!.click();
    await settle();
    expect(native.calls_of('store_camera_state')).toEqual([{}]);
  });
});

describe('save', () => {
  it('a show without a file opens "Save Tavrin Show" at "{name}.qx", then saves there and takes the reply', async () => {
    const saved_show = show({ name: 'Evening', path: '/shows/Evening.qx' });
    const { native, store, run, saved, chosen } = rig(new FakeNative().answer('save_show', saved_show));
    store.show = show({ dirty: true });
    chosen.save = '/shows/Evening.qx';
    await run('save-show');
    expect(saved).toEqual([
      { title: 'Save Tavrin Show', defaultPath: 'Untitled.qx', filters: [{ name: 'Tavrin Show', extensions: ['qx'] }] },
    ]);
    expect(native.calls_of('save_show')).toEqual([{ path: '/shows/Evening.qx' }]);
    expect(store.show).toEqual(saved_show);
  });

  it.each([
    ['obs', 'secret', 'Save Tavrin Show (the OBS password is not saved)'],
    ['obs', '', 'Save Tavrin Show'],
    ['vMix', 'secret', 'Save Tavrin Show'],
  ] as const)('Save As with a %s tally and password %j is titled %j', async (kind, password, title) => {
    const { native, store, run, saved } = rig();
    store.show = show({ name: 'Evening', path: '/shows/Evening.qx' });
    store.tally.config = { kind, host: '127.0.0.1', port: 4455, password };
    await run('save-show-as');
    expect(saved.map((options) => [options.title, options.defaultPath])).toEqual([[title, 'Evening.qx']]);
    // Cancelled: nothing is sent.
    expect(native.calls).toEqual([]);
  });

  it('a show with a file is written to it; a failure shows the native text', async () => {
    const { native, store, run, saved } = rig(new FakeNative().reject('save_show', 'Could not save the show: disk full'));
    store.show = show({ name: 'Evening', path: '/shows/Evening.qx', dirty: true });
    await run('save-show');
    expect(saved).toEqual([]);
    expect(native.calls_of('save_show')).toEqual([{ path: null }]);
    expect([dialog_title(), dialog_text()]).toEqual(['Tavrin', 'Could not save the show: disk full']);
    expect(store.show.dirty).toBe(true);
  });
});

function loading_native(): FakeNative {
  const nulls = Array.from({ length: 8 }, () => null);
  return new FakeNative()
    .answer('get_desk', { ...initial_desk(), viewMode: 'eight' })
    .answer('snapshot_all', Array.from({ length: 8 }, () => initial_channel_state()))
    .answer('get_tally', { config: { kind: 'none', host: '', port: 8099, password: '' }, snapshot: { status: 'Off', states: {}, discoveredRelvo: [] } })
    .answer('get_midi', { map: { bindings: {} }, status: { sources: [], learningFor: null, lastReceived: null }, catalogue: [] })
    .answer('show_state', show({ name: 'Loaded', path: '/shows/Loaded.qx' }))
    .answer('control_status', { listening: false, port: 9110, clients: 0, error: null, addresses: [] })
    .answer('audio_all', nulls)
    .answer('stream_all', nulls)
    .answer('link_all', nulls);
}

describe('open', () => {
  it('opens the one chosen file and reloads the desk; a cancelled dialog sends nothing', async () => {
    const native = loading_native().answer('open_show', show({ name: 'Loaded', path: '/shows/Loaded.qx' }));
    const { store, run, opened, chosen } = rig(native);
    await run('open-show');
    expect(opened).toEqual([{ title: 'Open Tavrin Show', multiple: false, directory: false, filters: [{ name: 'Tavrin Show', extensions: ['qx'] }] }]);
    expect(native.calls).toEqual([]);
    chosen.open = '/shows/Loaded.qx';
    await run('open-show');
    await settle();
    expect(native.calls_of('open_show')).toEqual([{ path: '/shows/Loaded.qx' }]);
    expect(native.commands()).toContain('link_all');
    expect([store.show.name, store.desk.viewMode]).toEqual(['Loaded', 'eight']);
  });

  it('a file that is no show leaves the desk and shows the native text', async () => {
    const text = 'That file is not a Tavrin show: expected value at line 1 column 1';
    const { native, store, run, chosen } = rig(loading_native().reject('open_show', text));
    chosen.open = '/tmp/notes.txt';
    await run('open-show');
    expect(native.commands()).toEqual(['open_show']);
    expect([dialog_title(), dialog_text(), store.show.name]).toEqual(['Tavrin', text, 'Untitled']);
  });
});

describe('new show', () => {
  it.each([
    [false, 'This clears all eight channels, their addresses and MIDI bindings.'],
    [true, 'This clears all eight channels, their addresses and MIDI bindings. The current show has unsaved changes.'],
  ])('dirty %s asks %j; Cancel keeps the show, New Show clears it and reloads', async (dirty, text) => {
    const native = loading_native().answer('new_show', show());
    const { store, run } = rig(native);
    store.show = show({ name: 'Evening', path: '/shows/Evening.qx', dirty });
    await run('new-show');
    expect([dialog_title(), dialog_text()]).toEqual(['Start a new show?', text]);
    expect([...document.querySelectorAll('.dialog-buttons button')].map((b) => b.textContent)).toEqual(['Cancel', 'New Show']);
    document.querySelector<HTMLButtonElement>('.dialog-cancel')!.click();
    await settle();
    expect(native.calls).toEqual([]);

    await run('new-show');
    document.querySelector<HTMLButtonElement>('.dialog-ok')!.click();
    await settle();
    await settle();
    expect(native.commands().slice(0, 2)).toEqual(['new_show', 'get_desk']);
    expect(store.show.name).toBe('Loaded');
  });
});
