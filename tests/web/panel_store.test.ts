import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { initial_channel_state, initial_desk } from '../../web/src/store/initial';
import type { CameraAudioState, CameraStreamState, Desk } from '../../web/src/store/native_types';
import { subscribe_panel_events } from '../../web/src/store/panel_events';
import { PanelStore } from '../../web/src/store/panel_store';
import { FakeNative, MemoryStorage, settle } from './support/fake_native';

const LOAD_ORDER = [
  'get_desk',
  'snapshot_all',
  'get_tally',
  'get_midi',
  'show_state',
  'control_status',
  'audio_all',
  'stream_all',
  'link_all',
];

const audio_state = (volume = 50): CameraAudioState => ({
  volume,
  mute: false,
  agc: false,
  noiseReduction: false,
  noiseLevel: 'weak',
  source: 'micIn',
});

const stream_state = (output = 'ndi'): CameraStreamState => ({
  output,
  height: 1080,
  fps: 30,
  resolution: '1920X1080P30',
  recordHeight: 2160,
  recordFps: 30,
  recordResolution: '3840X2160P30',
  recordBitrate: null,
  recordMaxBitrate: 120,
  recordEncoder: 'h265',
});

function eight<T>(make: (index: number) => T): T[] {
  return Array.from({ length: 8 }, (_, index) => make(index));
}

function named_desk(): Desk {
  const desk = initial_desk();
  desk.channels[2].name = 'Wide';
  desk.channels[2].isEnabled = true;
  desk.channels[2].host = ' 10.0.0.3 ';
  desk.presetTrackingDelay = 1.5;
  return desk;
}

// A native side that answers the whole load.
function answering_native(): FakeNative {
  return new FakeNative()
    .answer('get_desk', named_desk())
    .answer('snapshot_all', eight((index) => ({ ...initial_channel_state(), status: index === 1 ? 'online' : 'offline' })))
    .answer('get_tally', {
      config: { kind: 'vMix', host: 'mixer', port: 8099, password: '' },
      snapshot: { status: 'Connected', states: { '3': 'program' }, discoveredRelvo: [] },
    })
    .answer('get_midi', {
      map: { bindings: {} },
      status: { sources: ['Pad'], learningFor: null, lastReceived: null },
      catalogue: [{ key: 'panAxis', label: 'Pan axis', group: 'Pan / Tilt', hint: 'knob — centre stops' }],
    })
    .answer('show_state', { name: 'Evening', path: '/shows/Evening.qx', dirty: true })
    .answer('control_status', { listening: true, port: 9110, clients: 1, error: null, addresses: ['192.168.1.4'] })
    .answer('audio_all', eight((index) => (index === 0 ? audio_state() : null)))
    .answer('stream_all', eight((index) => (index === 0 ? stream_state() : null)))
    .answer('link_all', eight(() => null))
    .answer('ndi_log', null)
    .answer('set_view_mode', null);
}

let errors: ReturnType<typeof vi.spyOn>;
beforeEach(() => {
  errors = vi.spyOn(console, 'error').mockImplementation(() => {});
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('initial values', () => {
  it('start every channel offline with its default name', () => {
    const store = new PanelStore(new FakeNative());
    expect(store.desk.channels.map((c) => c.name)).toEqual(eight((i) => `CAM ${i + 1}`));
    expect(store.states.every((s) => s.status === 'offline')).toBe(true);
    expect(store.desk.presetTrackingDelay).toBeUndefined();
    expect(store.tally.snapshot.status).toBe('Off');
    expect(store.control).toEqual({ listening: false, port: 9110, clients: 0, error: null, addresses: [] });
    expect([store.audio, store.stream, store.link].every((list) => list.every((e) => e === null))).toBe(true);
  });

  it.each([
    [{}, { joystick: true, detailsHidden: false, fitScreen: false }],
    [{ 'tavrin.joystick': '0', 'tavrin.detailsHidden': '1', 'tavrin.fitScreen': '1' }, { joystick: false, detailsHidden: true, fitScreen: true }],
    [{ 'tavrin.joystick': 'no', 'tavrin.detailsHidden': 'true', 'tavrin.fitScreen': '0' }, { joystick: true, detailsHidden: false, fitScreen: false }],
  ])('read the view flags from local storage %j', (stored, expected) => {
    const store = new PanelStore(new FakeNative(), new MemoryStorage(stored));
    expect({ joystick: store.joystick.enabled, detailsHidden: store.detailsHidden, fitScreen: store.fitScreen }).toEqual(expected);
  });

  it('write the view flags back as "1" and "0" and render', () => {
    const storage = new MemoryStorage();
    const store = new PanelStore(new FakeNative(), storage);
    const render = vi.fn();
    store.subscribe(render);
    store.set_joystick_enabled(false);
    store.set_details_hidden(true);
    store.set_fit_screen(true);
    store.set_fit_screen(false);
    expect(Object.fromEntries(storage.items)).toEqual({ 'tavrin.joystick': '0', 'tavrin.detailsHidden': '1', 'tavrin.fitScreen': '0' });
    expect(render).toHaveBeenCalledTimes(4);
  });
});

describe('load', () => {
  it('awaits the nine commands in order and fills the store without rendering', async () => {
    const native = answering_native();
    const store = new PanelStore(native);
    const render = vi.fn();
    store.subscribe(render);
    await store.load();
    expect(native.commands()).toEqual(LOAD_ORDER);
    expect(store.desk.channels[2].name).toBe('Wide');
    expect(store.states[1].status).toBe('online');
    expect(store.tally.config.kind).toBe('vMix');
    expect(store.midi.status.sources).toEqual(['Pad']);
    expect(store.show.name).toBe('Evening');
    expect(store.control.clients).toBe(1);
    expect(store.audio[0]?.volume).toBe(50);
    expect(store.stream[0]?.output).toBe('ndi');
    expect(render).not.toHaveBeenCalled();
  });

  it('ends at the first failure, passes it on and keeps the fields not reached', async () => {
    const native = answering_native().reject('get_midi', 'Command get_midi not found');
    const store = new PanelStore(native);
    await expect(store.load()).rejects.toBe('Command get_midi not found');
    expect(native.commands()).toEqual(LOAD_ORDER.slice(0, 4));
    expect(store.desk.channels[2].name).toBe('Wide');
    expect(store.tally.config.kind).toBe('vMix');
    expect(store.show.name).toBe('Untitled');
  });

  it('reload loads again and renders everything', async () => {
    const native = answering_native();
    const store = new PanelStore(native);
    const render = vi.fn();
    store.subscribe(render);
    await store.reload();
    expect(native.commands()).toEqual(LOAD_ORDER);
    expect(render).toHaveBeenCalledExactlyOnceWith(undefined);
  });
});

describe('derived values', () => {
  it('online, configured and controllable follow the states, desk and lock', async () => {
    const store = new PanelStore(answering_native());
    await store.load();
    expect([store.is_online(1), store.is_online(2)]).toEqual([true, false]);
    expect([store.is_configured(2), store.is_configured(1)]).toEqual([true, false]);
    expect([store.online_count(), store.configured_count()]).toEqual([1, 1]);
    expect(store.is_controllable(1)).toBe(true);
    store.locked = true;
    expect(store.is_controllable(1)).toBe(false);
  });

  it.each([
    ['vMix', ' 3 ', 'program'],
    ['vMix', '4', 'off'],
    ['vMix', '  ', null],
    ['vMix', null, null],
    ['none', '3', null],
  ] as const)('tally %s with key %j shows %j', (kind, key, expected) => {
    const store = new PanelStore(new FakeNative());
    store.tally = { config: { kind, host: '', port: 8099, password: '' }, snapshot: { status: '', states: { '3': 'program' }, discoveredRelvo: [] } };
    store.desk.channels[0].tallyKey = key;
    expect(store.channel_tally(0)).toBe(expected);
  });

  it('pages hold four strips in the four-strip view and eight otherwise', () => {
    const store = new PanelStore(new FakeNative());
    expect([store.strips_per_page(), store.page_count(), store.visible_channels()]).toEqual([4, 2, [0, 1, 2, 3]]);
    store.page = 5;
    expect(store.visible_channels()).toEqual([4, 5, 6, 7]);
    store.desk.viewMode = 'ndi';
    expect([store.strips_per_page(), store.page_count(), store.visible_channels()]).toEqual([8, 1, eight((i) => i)]);
  });
});

describe('events', () => {
  async function subscribed(native = answering_native()): Promise<{ native: FakeNative; store: PanelStore; render: ReturnType<typeof vi.fn> }> {
    const store = new PanelStore(native);
    await store.load();
    await subscribe_panel_events(store);
    native.calls.length = 0;
    const render = vi.fn();
    store.subscribe(render);
    return { native, store, render };
  }

  it('are subscribed one after the other in the table order', async () => {
    const { native } = await subscribed();
    expect(native.subscribed).toEqual([
      'menu', 'show-state', 'desk-reloaded', 'locked', 'control-status', 'camera-state-loaded', 'show-error',
      'channel-state', 'audio-state', 'stream-state', 'link-state', 'recording-stopped-unexpectedly', 'tally',
      'midi-status', 'midi-learned', 'selected',
    ]);
  });

  it('a refused subscription is logged and the later ones are still made', async () => {
    const native = answering_native().refuse_listen('locked', 'listen refused').refuse_listen('tally', 'gone');
    const store = new PanelStore(native);
    await subscribe_panel_events(store);
    expect(native.subscribed).toHaveLength(14);
    expect(native.subscribed).toContain('selected');
    expect(errors).toHaveBeenCalledWith('could not listen to "locked":', 'listen refused');
    expect(native.calls_of('ndi_log')).toEqual([
      { line: 'could not listen to "locked": listen refused' },
      { line: 'could not listen to "tally": gone' },
    ]);
    native.emit('channel-state', { index: 0, state: { ...initial_channel_state(), status: 'online' } });
    expect(store.states[0].status).toBe('online');
  });

  it('a "channel-state" for index 2 renders channel 2 only', async () => {
    const { store, native, render } = await subscribed();
    native.emit('channel-state', { index: 2, state: { ...initial_channel_state(), status: 'online' } });
    expect(store.states[2].status).toBe('online');
    expect(render).toHaveBeenCalledExactlyOnceWith(2);
  });

  it('a "channel-state" equal to the stored state renders nothing; a change in a nested field renders', async () => {
    const { store, native, render } = await subscribed();
    const state = { ...initial_channel_state(), statusDetail: 'answering' };
    native.emit('channel-state', { index: 1, state });
    native.emit('channel-state', { index: 1, state: structuredClone(state) });
    expect(render).toHaveBeenCalledTimes(1);
    const changed = structuredClone(state);
    changed.diagnostics.requestsFailed += 1;
    native.emit('channel-state', { index: 1, state: changed });
    expect(render).toHaveBeenCalledTimes(2);
    expect(store.states[1]).toEqual(changed);
  });

  it.each([
    ['audio-state', { index: 4, audio: audio_state(7) }, (s: PanelStore) => s.audio[4]?.volume, 7],
    ['stream-state', { index: 5, stream: stream_state('srt') }, (s: PanelStore) => s.stream[5]?.output, 'srt'],
    ['link-state', { index: 6, link: { medium: 'eth', mbitS: 940, gigabit: true } }, (s: PanelStore) => s.link[6]?.mbitS, 940],
    ['audio-state', { index: 0, audio: null }, (s: PanelStore) => s.audio[0], null],
  ])('%s stores its entry and renders that channel', async (event, payload, read, expected) => {
    const { store, native, render } = await subscribed();
    native.emit(event, payload);
    expect(read(store)).toEqual(expected);
    expect(render).toHaveBeenCalledExactlyOnceWith(payload.index);
  });

  it('desk-wide events replace their field and render everything, sending nothing back', async () => {
    const { store, native, render } = await subscribed();
    native.emit('show-state', { name: 'Late', path: null, dirty: false });
    native.emit('locked', true);
    native.emit('control-status', { listening: false, port: 9200, clients: 0, error: 'Port 9200 is not available: busy', addresses: [] });
    native.emit('tally', { status: 'Off', states: {}, discoveredRelvo: [] });
    native.emit('midi-status', { sources: [], learningFor: -3, lastReceived: 'CC 7 · CH 1' });
    expect([store.show.name, store.locked, store.control.port, store.tally.snapshot.status, store.midi.status.learningFor]).toEqual([
      'Late', true, 9200, 'Off', -3,
    ]);
    expect(store.tally.config.kind).toBe('vMix');
    expect(render.mock.calls).toEqual([[undefined], [undefined], [undefined], [undefined], [undefined]]);
    expect(native.calls).toEqual([]);
  });

  it('"selected" with 5 in the four-strip view shows channels 5–8; with eight strips the page stays 0', async () => {
    const { store, native } = await subscribed();
    native.emit('selected', 5);
    expect([store.selected, store.page, store.visible_channels()]).toEqual([5, 1, [4, 5, 6, 7]]);
    await store.set_view_mode('eight');
    native.emit('selected', 6);
    expect([store.selected, store.page]).toEqual([6, 0]);
  });

  it('"desk-reloaded" reloads; "camera-state-loaded" reloads, then offers the settings', async () => {
    const { store, native, render } = await subscribed();
    const offer = vi.fn(() => expect(native.commands()).toEqual([...LOAD_ORDER, ...LOAD_ORDER]));
    store.hooks.offer_camera_state = offer;
    native.emit('desk-reloaded');
    await settle();
    expect(native.commands()).toEqual(LOAD_ORDER);
    expect(render).toHaveBeenCalledExactlyOnceWith(undefined);
    native.emit('camera-state-loaded', null);
    await settle();
    expect(offer).toHaveBeenCalledOnce();
  });

  it('a failed reload from an event is written to the console and offers nothing', async () => {
    const { store, native } = await subscribed();
    native.reject('get_desk', 'gone');
    store.hooks.offer_camera_state = vi.fn();
    native.emit('camera-state-loaded', null);
    await settle();
    expect(errors).toHaveBeenCalledWith('reload', 'gone');
    expect(store.hooks.offer_camera_state).not.toHaveBeenCalled();
  });

  it('hand the menu, show errors, recording stops and learned bindings to their owners without rendering', async () => {
    const { store, native, render } = await subscribed();
    const seen: unknown[] = [];
    store.hooks.run_menu_command = (id) => seen.push(['menu', id]);
    store.hooks.show_error = (text) => seen.push(['error', text]);
    store.hooks.recording_stopped = (index) => seen.push(['stopped', index]);
    const learned = vi.fn();
    const stop = store.subscribe_midi_learned(learned);
    const binding = { kind: 'note', channel: 0, number: 60 };
    native.emit('menu', 'next-page');
    native.emit('show-error', 'That file is not a Tavrin show: x');
    native.emit('recording-stopped-unexpectedly', 3);
    native.emit('midi-learned', { slot: 2, binding });
    stop();
    native.emit('midi-learned', { slot: 3, binding });
    expect(seen).toEqual([['menu', 'next-page'], ['error', 'That file is not a Tavrin show: x'], ['stopped', 3]]);
    expect(learned).toHaveBeenCalledExactlyOnceWith(2, binding);
    expect(render).not.toHaveBeenCalled();
  });
});

describe('render subscription', () => {
  it('calls subscribers in order; unsubscribe removes the first occurrence only', () => {
    const store = new PanelStore(new FakeNative());
    const order: string[] = [];
    const a = (): number => order.push('a');
    const b = (): number => order.push('b');
    store.subscribe(a);
    store.subscribe(b);
    store.subscribe(a);
    store.render(1);
    store.unsubscribe(a);
    store.unsubscribe(() => {});
    store.render();
    expect(order).toEqual(['a', 'b', 'a', 'b', 'a']);
  });
});

describe('operations', () => {
  it('act sends {type} or {type, value}, and a failure only reaches the console', async () => {
    const native = new FakeNative().answer('act', null);
    const store = new PanelStore(native);
    await store.act(1, 'home');
    await store.act(1, 'setIris', 9);
    native.reject('act', 'no channel 9');
    await expect(store.act(8, 'onePushAf')).resolves.toBeUndefined();
    expect(native.calls_of('act')).toEqual([
      { index: 1, action: { type: 'home' } },
      { index: 1, action: { type: 'setIris', value: 9 } },
      { index: 8, action: { type: 'onePushAf' } },
    ]);
    expect(errors).toHaveBeenCalledWith('onePushAf', 'no channel 9');
  });

  it('select renders and sends only on a change; lock renders and sends', async () => {
    const native = new FakeNative().reject('set_selected', 'x').reject('set_locked', 'x');
    const store = new PanelStore(native);
    const render = vi.fn();
    store.subscribe(render);
    store.select(0);
    store.select(3);
    store.lock(true);
    await settle();
    expect([store.selected, store.locked]).toEqual([3, true]);
    expect(render).toHaveBeenCalledTimes(2);
    expect(native.calls).toEqual([
      { command: 'set_selected', args: { index: 3 } },
      { command: 'set_locked', args: { locked: true } },
    ]);
  });

  it('switching to eight strips from the second page shows page 0; a refusal reaches the caller', async () => {
    const native = new FakeNative().answer('set_view_mode', null);
    const store = new PanelStore(native);
    store.page = 1;
    await store.set_view_mode('eight');
    expect([store.desk.viewMode, store.page]).toEqual(['eight', 0]);
    native.reject('set_view_mode', 'disk full');
    await expect(store.set_view_mode('four')).rejects.toBe('disk full');
    expect(store.desk.viewMode).toBe('four');
  });

  it('speed changes send one set_speeds with all three axes 300 ms after the last change', async () => {
    vi.useFakeTimers();
    const native = new FakeNative().answer('set_speeds', null);
    const store = new PanelStore(native);
    const render = vi.fn();
    store.subscribe(render);
    for (const value of [13, 14, 15]) {
      store.set_speed('pan', value);
      vi.advanceTimersByTime(250);
    }
    store.set_speed('zoom', 6);
    vi.advanceTimersByTime(299);
    expect(native.calls).toEqual([]);
    vi.advanceTimersByTime(1);
    expect(native.calls_of('set_speeds')).toEqual([{ speeds: { pan: 15, tilt: 10, zoom: 6 } }]);
    expect(render).toHaveBeenCalledTimes(4);
    vi.advanceTimersByTime(5000);
    expect(native.calls).toHaveLength(1);
  });

  it('a pending speed change is sent at once by a flush, and only once', () => {
    vi.useFakeTimers();
    const native = new FakeNative().answer('set_speeds', null);
    const store = new PanelStore(native);
    store.flush_speeds();
    store.set_speed('tilt', 3);
    store.flush_speeds();
    expect(native.calls_of('set_speeds')).toEqual([{ speeds: { pan: 12, tilt: 3, zoom: 4 } }]);
    vi.advanceTimersByTime(1000);
    store.flush_speeds();
    expect(native.calls).toHaveLength(1);
  });

  it.each([
    [1.234, 1.23],
    [2.005, 2.01],
    [-1, 0],
    [7.5, 5],
  ])('preset tracking delay %s is stored and sent as %s', (seconds, expected) => {
    const native = new FakeNative().answer('set_preset_tracking_delay', expected);
    const store = new PanelStore(native);
    store.set_preset_tracking_delay(seconds);
    expect(store.desk.presetTrackingDelay).toBe(expected);
    expect(native.calls_of('set_preset_tracking_delay')).toEqual([{ seconds: expected }]);
  });

  it('set armed, exposure recall and apply configs take the desk from the reply and leave it on a refusal', async () => {
    const replied = named_desk();
    replied.channels[4].recordArmed = true;
    const native = new FakeNative().answer('set_armed', replied).reject('set_exp_recall', 'no channel 9').reject('apply_configs', 'bad port');
    const store = new PanelStore(native);
    const render = vi.fn();
    store.subscribe(render);
    await store.set_armed(4, true);
    expect(store.desk.channels[4].recordArmed).toBe(true);
    const before = structuredClone(store.desk);
    await expect(store.set_exposure_recall(8, true)).rejects.toBe('no channel 9');
    await expect(store.apply_configs(before.channels)).rejects.toBe('bad port');
    expect(store.desk).toEqual(before);
    expect(render).toHaveBeenCalledOnce();
    expect(native.calls_of('set_exp_recall')).toEqual([{ index: 8, enabled: true }]);
  });

  it('set control keeps its desk value on a refusal but not the status', async () => {
    const status = { listening: true, port: 9300, clients: 0, error: null, addresses: [] };
    const native = new FakeNative().answer('set_control', status);
    const store = new PanelStore(native);
    await store.set_control({ enabled: true, port: 9300 });
    expect([store.desk.control, store.control]).toEqual([{ enabled: true, port: 9300 }, status]);
    native.reject('set_control', 'x');
    await expect(store.set_control({ enabled: false, port: 9400 })).rejects.toBe('x');
    expect([store.desk.control, store.control]).toEqual([{ enabled: false, port: 9400 }, status]);
  });

  it('apply tally and the MIDI map change the store first and keep it on a refusal', async () => {
    const native = new FakeNative().reject('apply_tally', 'x').reject('set_midi_map', 'y');
    const store = new PanelStore(native);
    const config = { kind: 'atem', host: 'switcher', port: 9910, password: '' } as const;
    const map = { bindings: { home: { kind: 'note', channel: 1, number: 40 } } } as const;
    await expect(store.apply_tally(config)).rejects.toBe('x');
    await expect(store.set_midi_map(map)).rejects.toBe('y');
    expect([store.tally.config, store.midi.map]).toEqual([config, map]);
  });

  it('the pass-through commands send their arguments and reject to the caller', async () => {
    const native = new FakeNative()
      .answer('reconnect_tally', null)
      .answer('midi_learn', null)
      .answer('midi_cancel_learn', null)
      .answer('ndi_sources', [{ name: 'CAM (A)', url: '10.0.0.2:5961' }])
      .answer('discover_cameras', { found: [], scanned: 254, networks: ['10.0.0.0/24'] })
      .answer('connect_channel', null)
      .answer('disconnect_channel', null)
      .reject('connect_all', 'busy');
    const store = new PanelStore(native);
    await store.reconnect_tally();
    await store.midi_learn(-49);
    await store.midi_cancel_learn();
    expect(await store.ndi_sources()).toEqual([{ name: 'CAM (A)', url: '10.0.0.2:5961' }]);
    expect((await store.discover_cameras(['10.0.0.9'])).scanned).toBe(254);
    await store.connect(2);
    await store.disconnect(2);
    await expect(store.connect_all()).rejects.toBe('busy');
    expect(native.calls).toEqual([
      { command: 'reconnect_tally', args: {} },
      { command: 'midi_learn', args: { slot: -49 } },
      { command: 'midi_cancel_learn', args: {} },
      { command: 'ndi_sources', args: {} },
      { command: 'discover_cameras', args: { skip: ['10.0.0.9'] } },
      { command: 'connect_channel', args: { index: 2 } },
      { command: 'disconnect_channel', args: { index: 2 } },
      { command: 'connect_all', args: {} },
    ]);
  });
});

describe('audio change queue', () => {
  async function audio_store(): Promise<{ native: FakeNative; store: PanelStore; render: ReturnType<typeof vi.fn> }> {
    const native = answering_native().hold('audio_set');
    const store = new PanelStore(native);
    await store.load();
    native.calls.length = 0;
    const render = vi.fn();
    store.subscribe(render);
    return { native, store, render };
  }

  it('three volume changes during an in-flight audio_set send one further audio_set with the last value', async () => {
    const { native, store, render } = await audio_store();
    store.audio_change(0, { type: 'volume', value: 10 });
    for (const value of [20, 30, 40]) store.audio_change(0, { type: 'volume', value });
    expect(store.audio[0]?.volume).toBe(40);
    expect(native.in_flight('audio_set')).toBe(1);

    await native.next_held('audio_set').resolve(audio_state(10));
    expect(store.audio[0]?.volume).toBe(40);
    const second = native.next_held('audio_set');
    expect(second.args).toEqual({ index: 0, change: { type: 'volume', value: 40 } });
    await second.resolve(audio_state(41));
    expect(store.audio[0]?.volume).toBe(41);
    expect(native.calls_of('audio_set')).toHaveLength(2);
    expect(render.mock.calls.every(([index]) => index === 0)).toBe(true);
  });

  it('other changes queue in order behind the one in flight and stay shown', async () => {
    const { native, store } = await audio_store();
    store.audio_change(0, { type: 'mute', on: true });
    store.audio_change(0, { type: 'volume', value: 5 });
    store.audio_change(0, { type: 'noise', on: true, level: 'strong' });
    store.audio_change(0, { type: 'volume', value: 6 });
    store.audio_change(0, { type: 'source', source: 'LineIn' });
    await native.next_held('audio_set').resolve(audio_state());
    expect(store.audio[0]).toEqual({ volume: 6, mute: false, agc: false, noiseReduction: true, noiseLevel: 'strong', source: 'LineIn' });
    const sent = [];
    while (native.in_flight('audio_set') > 0) {
      const held = native.next_held('audio_set');
      sent.push(held.args.change);
      await held.resolve(audio_state());
    }
    expect(sent).toEqual([
      { type: 'volume', value: 5 },
      { type: 'noise', on: true, level: 'strong' },
      { type: 'volume', value: 6 },
      { type: 'source', source: 'LineIn' },
    ]);
  });

  it('a failure empties the queue and reads every channel back', async () => {
    const { native, store } = await audio_store();
    native.answer('audio_all', eight((index) => (index === 0 ? audio_state(33) : null)));
    store.audio_change(0, { type: 'volume', value: 10 });
    store.audio_change(0, { type: 'mute', on: true });
    await native.next_held('audio_set').reject('The camera did not answer (timed out).');
    await settle();
    expect(errors).toHaveBeenCalledWith('audio', 'The camera did not answer (timed out).');
    expect(native.in_flight('audio_set')).toBe(0);
    expect(native.commands()).toEqual(['audio_set', 'audio_all']);
    expect(store.audio[0]?.volume).toBe(33);

    store.audio_change(0, { type: 'agc', on: true });
    expect(native.in_flight('audio_set')).toBe(1);
  });

  it('is ignored for a channel without audio or while the panel is locked; channels queue apart', async () => {
    const { native, store } = await audio_store();
    store.audio_change(1, { type: 'volume', value: 10 });
    store.locked = true;
    store.audio_change(0, { type: 'volume', value: 10 });
    expect(native.calls).toEqual([]);
    store.locked = false;
    store.audio[3] = audio_state();
    store.audio_change(0, { type: 'volume', value: 1 });
    store.audio_change(3, { type: 'volume', value: 2 });
    expect(native.in_flight('audio_set')).toBe(2);
  });
});

describe('stream change', () => {
  it('a change while one is in flight is dropped; the reply becomes the entry', async () => {
    const native = answering_native().hold('stream_set');
    const store = new PanelStore(native);
    await store.load();
    const render = vi.fn();
    store.subscribe(render);
    const first = store.stream_change(0, { type: 'output', value: 'srt' });
    expect([store.streamBusy[0], store.streamError[0]]).toEqual([true, '']);
    await store.stream_change(0, { type: 'height', value: 720 });
    expect(native.in_flight('stream_set')).toBe(1);
    await native.next_held('stream_set').resolve(stream_state('srt'));
    await first;
    expect([store.stream[0]?.output, store.streamBusy[0]]).toEqual(['srt', false]);
    expect(render.mock.calls).toEqual([[0], [0]]);
    expect(native.calls_of('stream_set')).toEqual([{ index: 0, change: { type: 'output', value: 'srt' } }]);
  });

  it('a refusal becomes the channel\'s error text until the next change', async () => {
    const native = answering_native().reject('stream_set', "This camera's output is already being changed.");
    const store = new PanelStore(native);
    await store.load();
    await store.stream_change(0, { type: 'recordBest' });
    expect([store.streamError[0], store.streamBusy[0], store.stream[0]?.output]).toEqual([
      "This camera's output is already being changed.",
      false,
      'ndi',
    ]);
    native.answer('stream_set', stream_state('off'));
    const next = store.stream_change(0, { type: 'output', value: 'off' });
    expect(store.streamError[0]).toBe('');
    await next;
  });

  it('is ignored for a channel without stream state or while the panel is locked', async () => {
    const native = answering_native().answer('stream_set', stream_state());
    const store = new PanelStore(native);
    await store.load();
    native.calls.length = 0;
    await store.stream_change(1, { type: 'recordBest' });
    store.locked = true;
    await store.stream_change(0, { type: 'recordBest' });
    expect(native.calls).toEqual([]);
  });
});
