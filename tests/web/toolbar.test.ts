// @vitest-environment jsdom
// The toolbar and the rack's arrangement in the main panel, over a scripted
// native side.
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { ShellInterface } from '../../web/src/bridge';
import { initial_channel_state, initial_desk } from '../../web/src/store/initial';
import type { Desk, TallyReply, ViewMode } from '../../web/src/store/native_types';
import { PanelStore } from '../../web/src/store/panel_store';
import { StripRack, type RackNdiView, type RackStrip } from '../../web/src/toolbar/rack_arrangement';
import { page_label, show_name_text, show_tooltip, tally_dot } from '../../web/src/toolbar/toolbar_rules';
import { build_main_panel } from '../../web/src/views/main_panel';
import { FakeNative, MemoryStorage, settle } from './support/fake_native';

const nulls = Array.from({ length: 8 }, () => null);

function panel_native(change: (desk: Desk) => void = () => {}, tally?: TallyReply): FakeNative {
  const desk = initial_desk();
  for (const index of [0, 1, 2]) Object.assign(desk.channels[index], { host: `10.0.0.${index + 1}`, isEnabled: true });
  change(desk);
  return new FakeNative()
    .answer('get_desk', desk)
    .answer('snapshot_all', Array.from({ length: 8 }, (_, i) => ({ ...initial_channel_state(), status: i === 1 ? 'online' : 'offline' })))
    .answer('get_tally', tally ?? { config: { kind: 'none', host: '', port: 8099, password: '' }, snapshot: { status: 'Off', states: {}, discoveredRelvo: [] } })
    .answer('get_midi', { map: { bindings: {} }, status: { sources: [], learningFor: null, lastReceived: null }, catalogue: [] })
    .answer('show_state', { name: 'Evening', path: null, dirty: false })
    .answer('control_status', { listening: true, port: 9110, clients: 0, error: null, addresses: [] })
    .answer('audio_all', nulls)
    .answer('stream_all', nulls)
    .answer('link_all', nulls)
    .answer('set_view_mode', null)
    .answer('set_locked', null)
    .answer('set_selected', null)
    .answer('connect_all', null)
    .answer('album_open', null)
    .answer('ndi_log', null);
}

async function panel(native: FakeNative, storage = new MemoryStorage()) {
  const store = new PanelStore(native, storage);
  const root = document.createElement('div');
  document.body.append(root);
  await build_main_panel(root, store);
  const find = <T extends HTMLElement = HTMLElement>(selector: string): T => root.querySelector<T>(selector) as T;
  const shown_strips = (): number[] => [...root.querySelectorAll<HTMLElement>('.rack > .strip')].map((s) => Number(s.dataset.index));
  return { store, root, find, shown_strips };
}

afterEach(() => {
  document.body.innerHTML = '';
  delete window.__TAVRIN__;
  vi.restoreAllMocks();
});

describe('view modes and pages', () => {
  it('the view buttons switch the rack and send set_view_mode', async () => {
    const native = panel_native();
    const { find, root, shown_strips } = await panel(native);
    const view = (mode: ViewMode): HTMLButtonElement => find<HTMLButtonElement>(`.view-group [data-mode="${mode}"]`);
    expect(shown_strips()).toEqual([0, 1, 2, 3]);
    expect(view('four').classList.contains('active')).toBe(true);

    view('eight').click();
    expect(shown_strips()).toEqual([0, 1, 2, 3, 4, 5, 6, 7]);
    expect(find('.rack').classList.contains('compact')).toBe(true);
    expect(view('eight').classList.contains('active')).toBe(true);
    expect(view('four').classList.contains('active')).toBe(false);

    view('ndi').click();
    expect([...find('.rack').children].map((child) => child.className)).toEqual(['ndi-stage', 'ndi-thumbs', 'strip selected']);
    expect(find('.rack').className).toBe('rack ndi-mode');

    view('ndiGrid2').click();
    expect([...find('.rack').children].map((child) => child.className)).toEqual(['ndi-thumbs grid', 'strip selected']);
    expect(find('.rack').className).toBe('rack ndi-mode ndi-grid-mode');
    expect(native.calls_of('set_view_mode')).toEqual([{ mode: 'eight' }, { mode: 'ndi' }, { mode: 'ndiGrid2' }]);
    expect(root.querySelectorAll('.view-group .active')).toHaveLength(1);
  });

  it('in 1–4 on the second page the label reads "5–8", ◀ enabled and ▶ disabled; 1–8 hides the group', async () => {
    const { find, shown_strips } = await panel(panel_native());
    const [back, forward] = [...find('.page-group').querySelectorAll<HTMLButtonElement>('button')];
    expect([find('.page-label').textContent, back.disabled, forward.disabled]).toEqual(['1–4', true, false]);
    forward.click();
    expect([find('.page-label').textContent, back.disabled, forward.disabled]).toEqual(['5–8', false, true]);
    expect(shown_strips()).toEqual([4, 5, 6, 7]);
    expect(find('.page-group').hidden).toBe(false);
    find<HTMLButtonElement>('.view-group [data-mode="eight"]').click();
    expect(find('.page-group').hidden).toBe(true);
    back.click();
    expect(find('.page-group').hidden).toBe(true);
  });

  it('a "selected" event for channel 6 in 1–4 turns to the second page', async () => {
    const native = panel_native();
    const { find, shown_strips } = await panel(native);
    native.emit('selected', 5);
    expect(shown_strips()).toEqual([4, 5, 6, 7]);
    expect(find('.rack .strip.selected').dataset.index).toBe('5');
  });
});

describe('toolbar texts and groups', () => {
  it('shows the show name with the dirty mark and its tooltip', async () => {
    const native = panel_native();
    const { find } = await panel(native);
    const name = find('.show-name');
    expect([name.textContent, name.title, name.classList.contains('dirty')]).toEqual([
      'Evening',
      'Not saved yet — File ▸ Save Show As…',
      false,
    ]);
    native.emit('show-state', { name: 'Evening', path: '/shows/Evening.qx', dirty: true });
    expect([name.textContent, name.title, name.classList.contains('dirty')]).toEqual(['Evening •', '/shows/Evening.qx', true]);
  });

  it('shows the application version beside the wordmark and logs it', async () => {
    window.__TAVRIN__ = { app: { getVersion: async () => '0.8.6' } } as unknown as ShellInterface;
    const native = panel_native();
    const { find } = await panel(native);
    await settle();
    expect(find('.wordmark').textContent).toBe('TAVRIN');
    expect(find('.app-version').textContent).toBe('v0.8.6');
    // This document has no gamepad interface, which the gamepad driver logs too.
    const toolbar_lines = native.calls_of('ndi_log').filter(({ line }) => !String(line).startsWith('joystick: '));
    expect(toolbar_lines).toEqual([{ line: 'toolbar shows version v0.8.6' }]);
  });

  it('leaves the version empty without a shell', async () => {
    const { find } = await panel(panel_native());
    await settle();
    expect(find('.app-version').textContent).toBe('');
  });

  it('hides the tally group for kind "none" and shows the state of the source in its dot', async () => {
    const tally: TallyReply = {
      config: { kind: 'obs', host: '127.0.0.1', port: 4455, password: '' },
      snapshot: { status: 'OBS connecting…', states: {}, discoveredRelvo: [] },
    };
    const native = panel_native(() => {}, tally);
    const { find } = await panel(native);
    const dot = find('.tally-group .dot');
    expect([find('.tally-group').hidden, find('.tally-status').textContent, dot.className]).toEqual([false, 'OBS connecting…', 'dot lit']);
    native.emit('tally', { status: 'OBS: Connection refused', states: {}, discoveredRelvo: [] });
    expect(dot.className).toBe('dot bad');
    const none: TallyReply = { ...tally, config: { ...tally.config, kind: 'none' } };
    expect(find('.tally-group').hidden).toBe(false);
    const other = await panel(panel_native(() => {}, none));
    expect(other.find('.tally-group').hidden).toBe(true);
  });

  it('counts online and configured channels', async () => {
    const native = panel_native();
    const { find } = await panel(native);
    expect([find('.online-count').textContent, find('.online-group .dot').className]).toEqual(['1/3 online', 'dot lit']);
    native.emit('channel-state', { index: 1, state: initial_channel_state() });
    expect([find('.online-count').textContent, find('.online-group .dot').className]).toEqual(['0/3 online', 'dot']);
  });

  it('Compact, 1080 and LOCK flip their settings; Reconnect connects all', async () => {
    const storage = new MemoryStorage();
    const native = panel_native();
    const { find, root, store } = await panel(native, storage);
    const toggle = (group: string): HTMLButtonElement => find<HTMLButtonElement>(`.${group} button`);
    toggle('compact-group').click();
    toggle('fit-group').click();
    toggle('lock-group').click();
    expect(find('.rack').classList.contains('details-hidden')).toBe(true);
    expect(root.classList.contains('fit-screen')).toBe(true);
    expect(storage.items.get('tavrin.detailsHidden')).toBe('1');
    expect(storage.items.get('tavrin.fitScreen')).toBe('1');
    expect(['compact-group', 'fit-group', 'lock-group'].map((g) => [toggle(g).textContent, toggle(g).classList.contains('active')])).toEqual([
      ['On', true],
      ['On', true],
      ['On', true],
    ]);
    expect(store.locked).toBe(true);
    expect(native.calls_of('set_locked')).toEqual([{ locked: true }]);
    [...root.querySelectorAll<HTMLButtonElement>('.toolbar button')].find((b) => b.textContent === 'Reconnect')?.click();
    expect(native.commands()).toContain('connect_all');
  });

  it('shows the Joystick group only while a controller is connected', async () => {
    const { find, store } = await panel(panel_native());
    expect(find('.joystick-group').hidden).toBe(true);
    store.joystick.name = 'Pad X';
    store.render();
    expect([find('.joystick-group').hidden, find('.controller-name').textContent]).toEqual([false, 'Pad X']);
  });

  it('offers Playback only for a selected channel with camera audio, and opens its clips', async () => {
    const native = panel_native((desk) => (desk.channels[1].protocolKind = 'panasonicAW'));
    const { root, store } = await panel(native);
    const playback = [...root.querySelectorAll<HTMLButtonElement>('.toolbar button')].find((b) => b.textContent?.includes('Playback'));
    expect(playback?.hidden).toBe(false);
    store.select(1);
    expect(playback?.hidden).toBe(true);
    store.select(2);
    playback?.click();
    expect(native.calls_of('album_open')).toEqual([{ index: 2 }]);
  });
});

describe('arrangement', () => {
  function rack_with(mode: ViewMode) {
    const log: string[] = [];
    const strips: RackStrip[] = Array.from({ length: 8 }, (_, index) => {
      const root = document.createElement('section');
      root.className = 'strip';
      return { index, root, redraw: () => log.push(`strip ${index}`) };
    });
    const ndi: RackNdiView = {
      stage: document.createElement('div'),
      thumbnails: document.createElement('div'),
      start: () => log.push('start'),
      draw: () => log.push('draw'),
      stop: () => log.push('stop'),
    };
    const store = new PanelStore(new FakeNative());
    store.desk.viewMode = mode;
    const element = document.createElement('main');
    const rack = new StripRack(store, document.createElement('div'), element, strips, ndi, [() => log.push('bars')]);
    const children = (): HTMLElement[] => [...element.children] as HTMLElement[];
    return { log, rack, store, strips, ndi, element, children };
  }

  it('a render for channel 6 while page 0 of 1–4 shows redraws no strip but still the bars', () => {
    const { log, rack } = rack_with('four');
    rack.arrange();
    log.length = 0;
    rack.arrange(5);
    expect(log).toEqual(['stop', 'bars']);
    rack.arrange(2);
    expect(log.slice(2)).toEqual(['stop', 'strip 2', 'bars']);
  });

  it('in "ndi" another selected channel swaps only the strip; "ndiGrid1" rebuilds the rack', () => {
    const { rack, store, strips, ndi, children, log } = rack_with('ndi');
    store.selected = 2;
    rack.arrange();
    const stage = ndi.stage;
    expect(children()).toEqual([stage, ndi.thumbnails, strips[2].root]);
    expect(log).toEqual(['start', 'draw', 'strip 2', 'bars']);
    store.selected = 6;
    rack.arrange();
    expect(children()).toEqual([stage, ndi.thumbnails, strips[6].root]);
    store.desk.viewMode = 'ndiGrid1';
    rack.arrange();
    expect(children()).toEqual([ndi.thumbnails, strips[6].root]);
    store.desk.viewMode = 'eight';
    log.length = 0;
    rack.arrange();
    expect(children()).toEqual(strips.map((strip) => strip.root));
    expect(log[0]).toBe('stop');
  });

  it('labels, names and dots follow the rules', () => {
    expect(page_label([4, 5, 6, 7])).toBe('5–8');
    expect(show_name_text({ name: 'A', path: null, dirty: true })).toBe('A •');
    expect(show_tooltip({ name: 'A', path: '', dirty: false })).toBe('Not saved yet — File ▸ Save Show As…');
    expect(['vMix connected', 'Off', 'ATEM: timed out', 'Relvo discovery: no answer'].map(tally_dot)).toEqual(['lit', 'bad', 'bad', 'bad']);
  });
});
