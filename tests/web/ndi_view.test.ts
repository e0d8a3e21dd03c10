// @vitest-environment jsdom
// The NDI view over a real store and recording store and the scripted native
// side: its rules as tables, start and stop, the layouts, the stage's
// messages, the recording controls and the focus-peaking level.
import { afterEach, describe, expect, it, vi } from 'vitest';
import { PageChannel, type ShellInterface } from '../../web/src/bridge';
import {
  cameras_shown,
  column_size,
  grid_cell,
  grid_size,
  layout_covers,
  peaking_level_from,
  recording_note,
} from '../../web/src/ndi/ndi_rules';
import type { NdiPictureEvents, NdiPictures } from '../../web/src/ndi/ndi_pictures';
import { NdiView } from '../../web/src/ndi/ndi_view';
import { NdiLevelTable } from '../../web/src/store/ndi_level_table';
import { RecordingStore } from '../../web/src/recording/recording_store';
import { initial_desk } from '../../web/src/store/initial';
import { PanelStore } from '../../web/src/store/panel_store';
import type { StreamStatus, ViewMode } from '../../web/src/store/native_types';
import { FakeNative, MemoryStorage, settle } from './support/fake_native';
import { channel_status, recording_status, stored_config } from './support/recording_fixture';

afterEach(() => {
  vi.useRealTimers();
  document.body.innerHTML = '';
});

describe('rules', () => {
  it.each([
    // width, height: the 16:9 cell of the 2×2 grid
    [1006, 1006, { width: 500, height: 281 }],
    [1606, 406, { width: 355, height: 200 }],
    [0, 500, null],
    [500, 0, null],
  ])('grid in %i × %i: %j', (width, height, cell) => {
    expect(grid_size(width, height)).toEqual(cell);
  });

  it.each([
    // height, rack width, strip width, cameras shown: column width and thumbnail height
    [900, 1920, 460, 4, { width: 392, thumbHeight: 221 }],
    [900, 1920, 460, 8, { width: 191, thumbHeight: 107 }],
    [1400, 1920, 460, 2, { width: 488, thumbHeight: 275 }],
    [900, 1000, null, 2, { width: 223, thumbHeight: 125 }],
    [300, 1920, 460, 8, { width: 140, thumbHeight: 79 }],
    [900, 600, 460, 1, { width: 140, thumbHeight: 79 }],
    [0, 1920, 460, 4, null],
    [900, 1920, 460, 0, null],
  ])('column of height %i in a rack %i wide with a %s strip and %i cameras: %j', (height, rackWidth, stripWidth, shown, size) => {
    expect(column_size({ height, rackWidth, stripWidth, shown })).toEqual(size);
  });

  it('layouts cover all eight cameras, 1–4 or 5–8, and place a grid left to right, top to bottom', () => {
    const covered = (layout: number): number[] => [...Array(8).keys()].filter((index) => layout_covers(layout, index));
    expect([covered(0), covered(1), covered(2)]).toEqual([[0, 1, 2, 3, 4, 5, 6, 7], [0, 1, 2, 3], [4, 5, 6, 7]]);
    expect([4, 5, 6, 7].map((index) => grid_cell(2, index))).toEqual([
      { column: 1, row: 1 }, { column: 2, row: 1 }, { column: 1, row: 2 }, { column: 2, row: 2 },
    ]);
    const desk = initial_desk();
    for (const index of [0, 2, 5]) desk.channels[index].isEnabled = true;
    expect([cameras_shown(desk, 0), cameras_shown(desk, 1), cameras_shown(desk, 2)]).toEqual([[0, 2, 5], [0, 2], [5]]);
  });

  const recording = (change = {}) =>
    recording_status({ recording: true, elapsedSecs: 65, activeSlot: 'A', freeA: 123_400_000_000, freeB: 9_870_000_000, ...change });
  it.each([
    ['recording, two armed', '', recording({ channels: [channel_status({ armed: true }), channel_status(), channel_status({ armed: true })] }), { text: '● REC 00:01:05   2 cameras   folder A: 123 GB free', error: false }],
    ['one armed on folder B', '', recording({ activeSlot: 'B', channels: [channel_status({ armed: true })] }), { text: '● REC 00:01:05   1 camera   folder B: 9.9 GB free', error: false }],
    ['free space unknown', '', recording({ freeA: null }), { text: '● REC 00:01:05   0 cameras   folder A: — free', error: false }],
    ['the status error', '', recording({ error: 'Disk full.' }), { text: 'Disk full.', error: true }],
    ['the store message first', 'Arm a camera first.', recording({ error: 'Disk full.' }), { text: 'Arm a camera first.', error: true }],
    ['idle', '', recording_status(), null],
  ])('recording note: %s', (_, message, status, note) => {
    expect(recording_note(message, status)).toEqual(note);
  });

  it.each([
    ['7', 3], ['2', 2], ['0', 0], ['-1', 0], ['x', 0], ['', 0], [null, 0],
  ])('focus peaking %j starts at %i', (text, level) => {
    expect(peaking_level_from(text)).toBe(level);
  });
});

const idle_stream: StreamStatus = { source: '', connected: false, width: 0, height: 0, fps: 0, shown: 0, encodeUs: 0, sendUs: 0 };
const streams = (change: Record<number, Partial<StreamStatus>> = {}): StreamStatus[] =>
  Array.from({ length: 9 }, (_, index) => ({ ...idle_stream, ...change[index] }));

// The picture Worker's end as the view sees it: what it was asked, and its
// reports to hand back.
class FakePictures implements NdiPictures {
  asked: string[] = [];
  events!: NdiPictureEvents;
  canvases: HTMLCanvasElement[] = [];
  open(channel: number): Promise<void> {
    this.asked.push(`open ${channel}`);
    return Promise.resolve();
  }
  close(): void {
    this.asked.push('close');
  }
  report(): Promise<string[]> {
    return Promise.resolve(['timing stream 8: …']);
  }
}

function rig({ enabled = [0, 1, 2, 3, 4, 5, 6, 7], mode = 'ndi' as ViewMode, storage = new MemoryStorage(), native = new FakeNative(), start_refused = '' } = {}) {
  for (const command of ['ndi_start', 'ndi_stop', 'ndi_alive', 'ndi_set_layout', 'ndi_set_peaking', 'set_selected', 'rec_set_armed', 'ndi_log'])
    native.answer(command, null);
  if (start_refused !== '') native.reject('ndi_start', start_refused);
  const store = new PanelStore(native);
  store.desk.viewMode = mode;
  enabled.forEach((index) => Object.assign(store.desk.channels[index], { isEnabled: true, host: `10.0.0.${index + 1}` }));
  const recording = new RecordingStore(native);
  recording.config = stored_config();
  // The shell's callback registry: ids from 7 on, and the ones still registered.
  const registered = new Set<number>();
  let next_callback = 6;
  const shell = {
    registerCallback: () => {
      next_callback += 1;
      registered.add(next_callback);
      return next_callback;
    },
    unregisterCallback: (id: number) => registered.delete(id),
  } as unknown as ShellInterface;
  const pictures = new FakePictures();
  const view = new NdiView(store, recording, {
    storage,
    make_channel: () => new PageChannel(shell),
    pictures: (canvases, events) => Object.assign(pictures, { canvases, events }),
  });
  const rack = document.body.appendChild(document.createElement('main'));
  rack.append(view.stage, view.thumbnails);
  store.subscribe(() => view.draw());
  const thumb = (index: number): HTMLElement => view.thumbnails.querySelector<HTMLElement>(`[data-camera="${index}"]`)!;
  const text = (selector: string): string | null | undefined => view.stage.querySelector(selector)?.textContent;
  return { native, store, recording, view, thumb, text, storage, pictures, registered };
}

describe('start and stop', () => {
  it('starts once with a new channel, then the peaking level, the layout and a heartbeat every 2 s; stop ends them', async () => {
    vi.useFakeTimers();
    const { native, view } = rig();
    view.start();
    view.draw();
    view.start();
    await vi.advanceTimersByTimeAsync(0);
    expect(native.calls.filter((c) => c.command.startsWith('ndi_') && c.command !== 'ndi_log')).toEqual([
      { command: 'ndi_set_layout', args: { layout: 0 } },
      { command: 'ndi_start', args: { onFrame: '__CHANNEL__:7' } },
      { command: 'ndi_set_peaking', args: { level: 0 } },
    ]);
    await vi.advanceTimersByTimeAsync(4100);
    expect(native.calls_of('ndi_alive')).toHaveLength(2);
    view.stop();
    view.stop();
    await vi.advanceTimersByTimeAsync(6000);
    expect(native.calls_of('ndi_alive')).toHaveLength(2);
    expect(native.calls_of('ndi_stop')).toHaveLength(1);
    // Every start hands over a channel of its own and sends the layout again.
    view.start();
    view.draw();
    await vi.advanceTimersByTimeAsync(0);
    expect(native.calls_of('ndi_start')).toEqual([{ onFrame: '__CHANNEL__:7' }, { onFrame: '__CHANNEL__:8' }]);
    expect(native.calls_of('ndi_set_layout')).toHaveLength(2);
  });

  it('each start registers one channel callback and its stop unregisters it: none left after ten', async () => {
    const { view, registered } = rig();
    for (let run = 0; run < 10; run += 1) {
      view.start();
      await settle();
      expect(registered.size).toBe(1);
      view.stop();
    }
    expect(registered.size).toBe(0);
  });

  it('a rejected start says NDI is not available, with the native text', async () => {
    const { view, text } = rig({ start_refused: 'Unknown command: ndi_start' });
    view.start();
    view.draw();
    await settle();
    expect([text('.ndi-message-title'), text('.ndi-message-detail')]).toEqual(['NDI IS NOT AVAILABLE', 'Unknown command: ndi_start']);
  });

  it('an "ndi-status" subscription that completes after a stop is cancelled at once', async () => {
    const native = new FakeNative();
    const listening: ((payload: unknown) => void)[] = [];
    let unsubscribed = 0;
    let subscribe!: () => void;
    native.listen = (event, handler) => {
      listening.push(handler);
      return new Promise((resolve) => (subscribe = () => resolve(() => (unsubscribed += 1))));
    };
    const { view } = rig({ native });
    view.start();
    view.stop();
    subscribe();
    await settle();
    expect(unsubscribed).toBe(1);
  });
});

describe('stage', () => {
  it.each([
    ['before any status', [0], null, 'LOOKING FOR NDI SOURCES…', ''],
    ['no source for the host', [0, 4], streams(), 'NO NDI SOURCE', 'Nothing on the network is at 10.0.0.5. Pick this camera\'s source in Settings.'],
    ['a source without signal', [4], streams({ 8: { source: 'CAM (5)' } }), 'NO SIGNAL', 'CAM (5)'],
    ['no channel enabled', [], streams(), 'NO CAMERAS ARE ON', 'Switch a channel on in Settings and it appears here.'],
  ])('%s', async (_, enabled, status, title, detail) => {
    const { native, store, view, text } = rig({ enabled });
    store.selected = 4;
    view.start();
    view.draw();
    await settle();
    if (status !== null) native.emit('ndi-status', { streams: status });
    expect([text('.ndi-message-title'), text('.ndi-message-detail')]).toEqual([title, detail]);
    expect(view.stage.querySelector<HTMLElement>('.ndi-message')!.hidden).toBe(false);
  });

  it('a live big picture shows the info chip and the meter instead of the message, and the tally', async () => {
    const { native, store, view, text } = rig();
    store.selected = 2;
    store.desk.channels[2].name = 'Wide';
    store.desk.channels[2].tallyKey = '3';
    store.tally.config.kind = 'vMix';
    store.tally.snapshot.states = { 3: 'program' };
    view.start();
    await settle();
    native.emit('ndi-status', { streams: streams({ 8: { source: 'CAM (3)', connected: true, width: 1920, height: 1080, fps: 50, shown: 25 } }) });
    expect(text('.ndi-chip')).toBe('03  Wide   CAM (3)   1920×1080  camera 50 fps · shown 25 fps');
    const hidden = (selector: string): boolean => view.stage.querySelector<HTMLElement>(selector)!.hidden;
    expect([hidden('.ndi-chip'), hidden('.ndi-vu'), hidden('.ndi-message')]).toEqual([false, false, true]);
    expect(view.stage.querySelector('.ndi-big')!.classList.contains('live')).toBe(true);
    expect([view.stage.classList.contains('tally-program'), text(':scope > .ndi-tally-badge')]).toEqual([true, 'PGM']);
    expect(view.stage.lastElementChild!.textContent).toBe('NDI® is a registered trademark of Vizrt NDI AB');
  });
});

describe('layouts', () => {
  it('"ndiGrid2" with cameras 1 and 3 hides the thumbnails and keeps the selection; with camera 6 one cell at column 2, row 1, and the selection moves there', async () => {
    const { native, store, view, thumb } = rig({ enabled: [0, 2], mode: 'ndiGrid2' });
    store.selected = 2;
    view.start();
    view.draw();
    await settle();
    expect(view.thumbnails.hidden).toBe(true);
    expect(store.selected).toBe(2);
    expect(native.calls_of('ndi_set_layout')).toEqual([{ layout: 2 }]);

    store.desk.channels[5].isEnabled = true;
    view.draw();
    view.draw();
    await settle();
    expect(view.thumbnails.hidden).toBe(false);
    expect(view.thumbnails.classList.contains('grid')).toBe(true);
    const visible = [...view.thumbnails.querySelectorAll<HTMLElement>('.ndi-thumb')].filter((t) => !t.hidden);
    expect(visible.map((t) => [t.dataset.camera, t.style.gridColumn, t.style.gridRow])).toEqual([['5', '2', '1']]);
    expect(store.selected).toBe(5);
    expect(native.calls_of('set_selected')).toEqual([{ index: 5 }]);
    expect(thumb(5).classList.contains('selected')).toBe(true);
  });

  it('another selection keeps both thumbnails live for 3 s, then draws again', async () => {
    vi.useFakeTimers();
    let now = 0;
    const native = new FakeNative();
    const { store, view, thumb } = rig({ native });
    vi.spyOn(performance, 'now').mockImplementation(() => now);
    view.start();
    view.draw();
    store.select(3);
    const live = (): boolean[] => [0, 3, 5].map((index) => thumb(index).classList.contains('live'));
    expect(live()).toEqual([true, true, false]);
    now = 3049;
    await vi.advanceTimersByTimeAsync(3049);
    expect(live()).toEqual([true, true, false]);
    now = 3050;
    await vi.advanceTimersByTimeAsync(1);
    expect(live()).toEqual([false, false, false]);
  });
});

describe('recording controls', () => {
  it('while recording the dots show armed, rolling and a camera without signal, and a click changes nothing', async () => {
    const { native, recording, view, thumb, text } = rig();
    recording.config = stored_config({ armed: [false, true, false, false, true, false, false, false] });
    recording.status = recording_status({
      recording: true,
      elapsedSecs: 65,
      freeA: 123_400_000_000,
      channels: Array.from({ length: 8 }, (_, index) =>
        channel_status({ armed: index === 1 || index === 4, state: index === 4 ? 'no signal' : index === 1 ? 'recording' : 'off' }),
      ),
    });
    view.start();
    view.draw();
    const dot = (index: number): HTMLElement => thumb(index).querySelector<HTMLElement>('.ndi-rec-dot')!;
    expect([...dot(4).classList]).toEqual(['ndi-rec-dot', 'armed', 'rolling', 'warn', 'locked']);
    expect([...dot(1).classList]).toEqual(['ndi-rec-dot', 'armed', 'rolling', 'locked']);
    expect([dot(4).title, dot(0).title]).toEqual(['Recording camera 5: no signal', 'Camera 1 is not armed']);
    expect(text('.ndi-rec-note')).toBe('● REC 00:01:05   2 cameras   folder A: 123 GB free');
    expect(view.thumbnails.querySelector('.ndi-rec-note-grid')!.textContent).toBe('● REC 00:01:05   2 cameras   folder A: 123 GB free');
    expect(view.stage.querySelector('.ndi-tools button')!.textContent).toBe('■ REC 00:01:05');
    dot(0).click();
    dot(4).click();
    await settle();
    expect(native.calls_of('rec_set_armed')).toEqual([]);
    expect(native.calls_of('set_selected')).toEqual([]);
  });

  it('idle, a dot arms its camera without selecting it; a thumbnail click selects', async () => {
    const { native, store, view, thumb } = rig();
    view.start();
    view.draw();
    thumb(6).querySelector<HTMLElement>('.ndi-rec-dot')!.click();
    await settle();
    expect(native.calls_of('rec_set_armed')).toEqual([{ index: 6, armed: true }]);
    expect(store.selected).toBe(0);
    thumb(6).click();
    expect(native.calls_of('set_selected')).toEqual([{ index: 6 }]);
    expect(store.selected).toBe(6);
  });
});

describe('focus peaking', () => {
  it('starts from the stored level, toggles 0 ↔ 2, keeps and sends each change, and hides the levels at 0', async () => {
    const storage = new MemoryStorage({ 'tavrin.focusPeaking': '7' });
    const { native, view } = rig({ storage });
    const button = (label: string): HTMLButtonElement =>
      [...view.stage.querySelectorAll<HTMLButtonElement>('.ndi-tools button')].find((b) => b.textContent === label)!;
    const lit = (): string[] => [...view.stage.querySelectorAll('.ndi-tools button.active')].map((b) => b.textContent!);
    expect(lit()).toEqual(['FOCUS PEAKING', 'HIGH']);
    button('FOCUS PEAKING').click();
    expect([lit(), view.stage.querySelector<HTMLElement>('.ndi-tool-levels')!.hidden]).toEqual([[], true]);
    button('FOCUS PEAKING').click();
    expect(lit()).toEqual(['FOCUS PEAKING', 'MED']);
    button('LOW').click();
    await settle();
    expect(native.calls_of('ndi_set_peaking')).toEqual([{ level: 0 }, { level: 2 }, { level: 1 }]);
    expect(storage.items.get('tavrin.focusPeaking')).toBe('1');
    expect(button('LOW').title).toBe('Focus peaking sensitivity: low');
  });
});

describe('pictures, levels and the wheel', () => {
  const lines = (native: FakeNative) => native.calls_of('ndi_log').map(({ line }) => line);

  it('opens the socket for the channel before ndi_start, closes it on stop, and writes what the Worker reports', async () => {
    vi.useFakeTimers();
    const { native, view, pictures } = rig();
    view.start();
    await vi.advanceTimersByTimeAsync(0);
    expect(pictures.asked).toEqual(['open 7']);
    expect(pictures.canvases.map((canvas) => canvas.className)).toEqual([...Array(8).fill('ndi-canvas'), 'ndi-canvas ndi-big']);
    pictures.events.drawn(8, 1280, 720);
    pictures.events.drawn(8, 1280, 720);
    pictures.events.log('frame10', 'first frame for stream 10: 4 bytes (ArrayBuffer)');
    pictures.events.log('frame10', 'first frame for stream 10: 9 bytes (ArrayBuffer)');
    await vi.advanceTimersByTimeAsync(5000);
    expect(lines(native)).toEqual([
      'first picture drawn for stream 8: 1280x720, canvas 0x0',
      'first frame for stream 10: 4 bytes (ArrayBuffer)',
      'meters (camera:peak) none arriving; selected 1',
      'timing stream 8: …',
    ]);
    view.stop();
    view.start();
    await vi.advanceTimersByTimeAsync(0);
    expect(pictures.asked).toEqual(['open 7', 'close', 'open 8']);
  });

  it("stamps the levels with the page's clock; the selected camera's drive the VU, which goes silent after 1 s", async () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'setInterval', 'clearTimeout', 'clearInterval', 'requestAnimationFrame', 'cancelAnimationFrame', 'performance'] });
    const { store, view, pictures } = rig();
    store.select(2);
    view.start();
    const vu = view.stage.querySelector<HTMLElement>('.ndi-vu')!;
    const bars = [...vu.querySelectorAll<HTMLElement>('.ndi-vu-bar')];
    pictures.events.levels({ type: 'levels', slot: 2, channels: 1, peak: [255, 0], rms: [51, 0] });
    pictures.events.levels({ type: 'levels', slot: 5, channels: 2, peak: [10, 10], rms: [5, 5] });
    const stamped = performance.now();
    expect(NdiLevelTable[2]).toEqual({ channels: 1, peak: [1, 0], rms: [0.2, 0], at: stamped });
    expect(NdiLevelTable[5]?.channels).toBe(2);
    await vi.advanceTimersByTimeAsync(20);
    expect([vu.querySelector('.ndi-vu-label')?.textContent, vu.classList.contains('silent'), bars[1].hidden]).toEqual(['AUDIO', false, true]);
    expect(bars[0].querySelector<HTMLElement>('.ndi-vu-fill')?.style.clipPath).toBe('inset(80% 0 0 0)');
    await vi.advanceTimersByTimeAsync(1100);
    expect([vu.querySelector('.ndi-vu-label')?.textContent, vu.classList.contains('silent')]).toEqual(['NO AUDIO', true]);
    view.stop();
  });

  function wheel_rig(mode: ViewMode = 'ndi') {
    vi.useFakeTimers();
    const setup = rig({ mode, native: new FakeNative().answer('act', null) });
    const { store, view } = setup;
    store.desk.speeds.zoom = 7;
    store.states.forEach((state) => (state.status = 'online'));
    view.install_wheel_zoom(window);
    view.start();
    view.draw();
    const turn = (over: Element, deltaY: number, deltaMode = 1) => {
      const event = new WheelEvent('wheel', { deltaY, deltaMode, bubbles: true, cancelable: true });
      over.dispatchEvent(event);
      return event.defaultPrevented;
    };
    const zooms = () => setup.native.calls_of('act').map(({ index, action }) => [index, (action as { value: unknown }).value]);
    return { ...setup, turn, zooms };
  }

  it('zooms the selected camera over the stage, stopping twice after the last tick', async () => {
    const { store, view, turn, zooms } = wheel_rig();
    store.select(1);
    expect(turn(view.stage, -3)).toBe(true);
    await vi.advanceTimersByTimeAsync(100);
    turn(view.stage, -3);
    await vi.advanceTimersByTimeAsync(1000);
    expect(zooms()).toEqual([
      [1, { direction: 1, speed: 5 }],
      [1, { direction: 0, speed: 0 }],
      [1, { direction: 0, speed: 0 }],
    ]);
    view.stop();
  });

  it('leaves the wheel alone under a dialog, when locked, outside the pictures and over a column thumbnail', async () => {
    const { store, view, thumb, turn, zooms } = wheel_rig();
    expect(turn(thumb(0), -3)).toBe(false);
    expect(turn(document.body, -3)).toBe(false);
    document.body.appendChild(document.createElement('div')).className = 'modal-overlay';
    expect(turn(view.stage, -3)).toBe(false);
    document.querySelector('.modal-overlay')!.remove();
    store.locked = true;
    expect(turn(view.stage, -3)).toBe(false);
    await vi.advanceTimersByTimeAsync(1000);
    expect(zooms()).toEqual([]);
    view.stop();
  });

  it('zooms the camera of a grid thumbnail', async () => {
    const { view, thumb, turn, zooms } = wheel_rig('ndiGrid1');
    turn(thumb(3), 48, 0);
    await vi.advanceTimersByTimeAsync(0);
    expect(zooms()).toEqual([[3, { direction: -1, speed: 5 }]]);
    view.stop();
  });
});
