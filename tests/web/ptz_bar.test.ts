// @vitest-environment jsdom
// The PTZ bar over a real store and the scripted native side: which camera
// action each control sends, to which channel and when. The document has no
// layout and no PointerEvent: mouse events stand in for pointer events.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { build_ptz_bar, type PtzBar } from '../../web/src/ptz/ptz_bar';
import { key_direction, type ArrowDirection } from '../../web/src/ptz/arrow_keys';
import { delete_preset_text, presets_caption } from '../../web/src/ptz/ptz_texts';
import { PanelStore } from '../../web/src/store/panel_store';
import type { ProtocolKind } from '../../web/src/store';
import { FakeNative } from './support/fake_native';

interface Rig {
  native: FakeNative;
  store: PanelStore;
  bar: PtzBar;
  /** The camera actions sent so far, as [index, type, value], and forgets them. */
  sent(): [number, string, unknown][];
}

// The bars of earlier tests still listen on the window; their stores are
// locked afterwards so that their arrow keys stay quiet.
const rigs: Rig[] = [];

function rig(online: number[] = [0, 1, 2, 3, 4, 5, 6, 7]): Rig {
  const native = new FakeNative().answer('act', null).answer('set_selected', null).answer('set_speeds', null).answer('set_preset_tracking_delay', 1);
  const store = new PanelStore(native);
  for (const index of online) store.states[index].status = 'online';
  const bar = build_ptz_bar(store);
  store.subscribe(() => bar.redraw());
  document.body.append(bar.root);
  let seen = 0;
  const made: Rig = {
    native,
    store,
    bar,
    sent() {
      const acts = native.calls_of('act').slice(seen) as { index: number; action: { type: string; value?: unknown } }[];
      seen += acts.length;
      return acts.map(({ index, action }) => [index, action.type, action.value]);
    },
  };
  rigs.push(made);
  return made;
}

function pointer(target: EventTarget, type: string, init: MouseEventInit = {}): void {
  target.dispatchEvent(new MouseEvent(type, { bubbles: true, cancelable: true, button: 0, ...init }));
}

function key(type: 'keydown' | 'keyup', name: string, init: KeyboardEventInit = {}, target: EventTarget = document.body): KeyboardEvent {
  const event = new KeyboardEvent(type, { key: name, bubbles: true, cancelable: true, ...init });
  target.dispatchEvent(event);
  return event;
}

const pad = (bar: PtzBar, direction: string): HTMLButtonElement => bar.root.querySelector(`.pad-button[data-direction="${direction}"]`)!;
const button = (bar: PtzBar, label: string): HTMLButtonElement =>
  [...bar.root.querySelectorAll<HTMLButtonElement>('button')].find((b) => b.textContent === label)!;
const pressed = (bar: PtzBar): string[] => [...bar.root.querySelectorAll<HTMLElement>('.pad-button.pressed')].map((b) => b.dataset.direction!);
const stop = (pan = 12, tilt = 10) => ({ direction: 'stop', pan, tilt });
const turn = (): Promise<void> => new Promise((resolve) => setTimeout(resolve, 0));

beforeEach(() => {
  vi.useFakeTimers();
});

afterEach(() => {
  for (const { store } of rigs.splice(0)) store.locked = true;
  vi.useRealTimers();
  document.body.innerHTML = '';
});

describe('pad', () => {
  it('drives up at the desk speeds and stops twice, 150 ms apart, the channel it started on', () => {
    const { store, bar, sent } = rig();
    store.select(2);
    pointer(pad(bar, 'up'), 'pointerdown');
    expect(sent()).toEqual([[2, 'drivePanTilt', { direction: 'up', pan: 12, tilt: 10 }]]);
    store.select(5);
    pointer(pad(bar, 'up'), 'pointerup');
    expect(sent()).toEqual([[2, 'drivePanTilt', stop()]]);
    vi.advanceTimersByTime(149);
    expect(sent()).toEqual([]);
    vi.advanceTimersByTime(1);
    expect(sent()).toEqual([[2, 'drivePanTilt', stop()]]);
  });

  it('lets go of the drive when the channel goes offline while held', () => {
    const { store, bar, sent } = rig();
    pointer(pad(bar, 'downRight'), 'pointerdown');
    store.states[0].status = 'offline';
    store.render(0);
    expect(pad(bar, 'downRight').disabled).toBe(true);
    expect(sent()).toEqual([
      [0, 'drivePanTilt', { direction: 'downRight', pan: 12, tilt: 10 }],
      [0, 'drivePanTilt', stop()],
    ]);
  });

  it('a new press within 150 ms of a stop is not halted by the repeated stop', () => {
    const { bar, sent } = rig();
    pointer(pad(bar, 'left'), 'pointerdown');
    pointer(pad(bar, 'left'), 'pointerup');
    pointer(pad(bar, 'left'), 'pointerdown');
    vi.advanceTimersByTime(500);
    expect(sent().map(([, , value]) => (value as { direction: string }).direction)).toEqual(['left', 'stop', 'left']);
  });

  it('is disabled, with the knob, for a channel without pan and tilt, and for a locked panel', () => {
    const { store, bar } = rig();
    store.desk.channels[0].protocolKind = 'panasonicHcRop' as ProtocolKind;
    store.render();
    expect([...bar.root.querySelectorAll<HTMLButtonElement>('.ptz-pad button')].every((b) => b.disabled)).toBe(true);
    expect(button(bar, '+ Tele').disabled).toBe(false);
    store.desk.channels[0].protocolKind = 'genericVisca';
    store.lock(true);
    expect(button(bar, '+ Tele').disabled).toBe(true);
    expect(bar.root.querySelector<HTMLButtonElement>('.joystick')!.disabled).toBe(true);
  });
});

describe('joystick knob', () => {
  it('sends only changed keys, at least speed 1, and stops on the centre', () => {
    const { store, bar, sent } = rig();
    bar.drive.knob('up', 0.5);
    bar.drive.knob('up', 0.52);
    bar.drive.knob('upRight', 0.03);
    store.select(4);
    bar.drive.knob('right', 0.04);
    bar.drive.knob('stop', 0);
    bar.drive.knob('stop', 0);
    vi.advanceTimersByTime(150);
    expect(sent()).toEqual([
      [0, 'drivePanTilt', { direction: 'up', pan: 6, tilt: 5 }],
      // 0.52 × 12 rounds to 6 again, 0.52 × 10 to 5: the same key.
      [0, 'drivePanTilt', { direction: 'upRight', pan: 1, tilt: 1 }],
      // The running drive keeps its channel after the selection changed.
      [0, 'drivePanTilt', { direction: 'right', pan: 1, tilt: 1 }],
      [0, 'drivePanTilt', stop()],
      [0, 'drivePanTilt', stop()],
    ]);
  });
});

describe('arrow keys', () => {
  const cases: [ArrowDirection[], string | null][] = [
    [[], null],
    [['up'], 'up'],
    [['left'], 'left'],
    [['up', 'left'], 'upLeft'],
    [['down', 'right'], 'downRight'],
    [['left', 'right'], null],
    [['up', 'down', 'left'], 'left'],
    [['up', 'left', 'right'], 'up'],
  ];
  it.each(cases)('held %j drive %s', (held, direction) => {
    expect(key_direction(new Set(held))).toBe(direction);
  });

  it('ArrowUp with ArrowLeft drives upLeft, letting go of ArrowUp turns it to left, both opposites stop', () => {
    const { bar, sent } = rig();
    const down = key('keydown', 'ArrowUp');
    expect(down.defaultPrevented).toBe(true);
    key('keydown', 'ArrowUp', { repeat: true });
    key('keydown', 'ArrowLeft');
    expect(pressed(bar)).toEqual(['upLeft']);
    key('keyup', 'ArrowUp');
    expect(pressed(bar)).toEqual(['left']);
    key('keydown', 'ArrowRight');
    expect(pressed(bar)).toEqual([]);
    expect(sent()).toEqual([
      [0, 'drivePanTilt', { direction: 'up', pan: 12, tilt: 10 }],
      [0, 'drivePanTilt', { direction: 'upLeft', pan: 12, tilt: 10 }],
      [0, 'drivePanTilt', { direction: 'left', pan: 12, tilt: 10 }],
      [0, 'drivePanTilt', stop()],
    ]);
    key('keyup', 'ArrowRight', { shiftKey: true });
    expect(sent()).toEqual([[0, 'drivePanTilt', { direction: 'left', pan: 12, tilt: 10 }]]);
  });

  it('moves nothing and keeps the key\'s own effect in a text field, with a modifier, under a dialog or when the camera cannot move', () => {
    const { store, sent } = rig();
    const field = document.createElement('input');
    const area = document.createElement('textarea');
    const list = document.createElement('select');
    document.body.append(field, area, list);
    const overlay = document.createElement('div');
    overlay.className = 'modal-overlay';
    const ignored: (() => KeyboardEvent)[] = [
      () => key('keydown', 'ArrowUp', {}, field),
      () => key('keydown', 'ArrowDown', {}, area),
      () => key('keydown', 'ArrowLeft', {}, list),
      () => key('keydown', 'ArrowUp', { shiftKey: true }),
      () => key('keydown', 'ArrowUp', { ctrlKey: true }),
      () => key('keydown', 'ArrowUp', { altKey: true }),
      () => key('keydown', 'ArrowUp', { metaKey: true }),
      () => {
        document.body.append(overlay);
        const event = key('keydown', 'ArrowUp');
        overlay.remove();
        return event;
      },
      () => {
        store.states[0].status = 'connecting';
        return key('keydown', 'ArrowUp');
      },
    ];
    for (const press of ignored) expect(press().defaultPrevented).toBe(false);
    expect(sent()).toEqual([]);
  });

  it('a camera selected while a key is held is driven only after the old one was stopped', () => {
    const { store, sent } = rig();
    key('keydown', 'ArrowDown');
    store.select(3);
    key('keydown', 'ArrowRight');
    expect(sent()).toEqual([
      [0, 'drivePanTilt', { direction: 'down', pan: 12, tilt: 10 }],
      [0, 'drivePanTilt', stop()],
      [3, 'drivePanTilt', { direction: 'downRight', pan: 12, tilt: 10 }],
    ]);
    vi.advanceTimersByTime(150);
    expect(sent()).toEqual([[0, 'drivePanTilt', stop()]]);
  });

  const endings: [string, (rig: Rig) => void][] = [
    ['the window loses focus', () => window.dispatchEvent(new FocusEvent('blur'))],
    ['the page is hidden', () => {
      Object.defineProperty(document, 'visibilityState', { value: 'hidden', configurable: true });
      document.dispatchEvent(new Event('visibilitychange'));
      Object.defineProperty(document, 'visibilityState', { value: 'visible', configurable: true });
    }],
    ['the panel gets locked', ({ store }) => store.lock(true)],
  ];
  it.each(endings)('a held key stops twice when %s, and is let go', (_, end) => {
    const r = rig();
    key('keydown', 'ArrowUp');
    end(r);
    vi.advanceTimersByTime(150);
    expect(r.sent()).toEqual([
      [0, 'drivePanTilt', { direction: 'up', pan: 12, tilt: 10 }],
      [0, 'drivePanTilt', stop()],
      [0, 'drivePanTilt', stop()],
    ]);
    expect(r.bar.keys.direction).toBeNull();
    expect(pressed(r.bar)).toEqual([]);
  });
});

describe('zoom', () => {
  it('drives at the desk zoom speed and stops the channel it started on twice', () => {
    const { store, bar, sent } = rig();
    store.select(1);
    pointer(button(bar, '− Wide'), 'pointerdown');
    store.select(6);
    window.dispatchEvent(new MouseEvent('pointerup'));
    vi.advanceTimersByTime(150);
    expect(sent()).toEqual([
      [1, 'zoomDrive', { direction: -1, speed: 4 }],
      [1, 'zoomDrive', { direction: 0, speed: 0 }],
      [1, 'zoomDrive', { direction: 0, speed: 0 }],
    ]);
  });
});

describe('speed sliders', () => {
  function drag_end(slider: HTMLElement): void {
    slider.getBoundingClientRect = () => new DOMRect(0, 0, 230, 26);
    pointer(slider, 'pointerdown', { clientX: 230 });
    pointer(slider, 'pointerup');
  }

  it('set the desk speed, send the speeds after the pause and confirm to a controllable selected channel', () => {
    const { native, store, bar, sent } = rig();
    const sliders = bar.root.querySelectorAll<HTMLElement>('.cslider');
    expect([...bar.root.querySelectorAll('.labeled-slider .section-caption')].map((c) => c.textContent)).toEqual([
      'Pan Speed · all',
      'Tilt Speed · all',
      'Zoom Speed · all',
    ]);
    drag_end(sliders[2]);
    expect(store.desk.speeds.zoom).toBe(7);
    expect(bar.root.querySelectorAll('.slider-value')[2].textContent).toBe('7');
    expect(sent()).toEqual([[0, 'confirmPtzSpeed', undefined]]);
    vi.advanceTimersByTime(300);
    expect(native.calls_of('set_speeds')).toEqual([{ speeds: { pan: 12, tilt: 10, zoom: 7 } }]);
    store.lock(true);
    drag_end(sliders[0]);
    expect(store.desk.speeds.pan).toBe(24);
    expect(sent()).toEqual([]);
  });
});

describe('presets', () => {
  const dialog_text = () => document.querySelector('.dialog-text')?.textContent;

  it('recall on a click and store on Alt+click, to the selected channel; Home sends home', () => {
    const { store, bar, sent } = rig();
    store.select(3);
    button(bar, '5').dispatchEvent(new MouseEvent('click', { bubbles: true }));
    button(bar, '16').dispatchEvent(new MouseEvent('click', { bubbles: true, altKey: true }));
    button(bar, 'Home').click();
    expect(sent()).toEqual([
      [3, 'recallPreset', 5],
      [3, 'storePreset', 16],
      [3, 'home', undefined],
    ]);
  });

  it('Shift+click asks "Delete Preset" and clears on the channel selected at the click', async () => {
    vi.useRealTimers();
    const { store, bar, sent } = rig();
    store.desk.channels[2].name = 'Pulpit';
    store.desk.channels[2].presetStored = [3];
    store.select(2);
    button(bar, '3').dispatchEvent(new MouseEvent('click', { bubbles: true, shiftKey: true, altKey: true }));
    await turn();
    expect(document.querySelector('.dialog-title')!.textContent).toBe('Delete Preset');
    expect(document.querySelector('.dialog')!.classList.contains('warning')).toBe(true);
    expect(dialog_text()).toBe(
      'Delete preset 3 on Pulpit? Its saved position and what Tavrin stored with it (tracking, focus, exposure) will be removed. This cannot be undone.',
    );
    const ok = document.querySelector<HTMLButtonElement>('.dialog-ok')!;
    expect([ok.textContent, ok.classList.contains('danger'), document.querySelector('.dialog-cancel')!.textContent]).toEqual(['Delete', true, 'Cancel']);
    store.select(7);
    ok.click();
    await turn();
    expect(sent()).toEqual([[2, 'clearPreset', 3]]);

    button(bar, '3').dispatchEvent(new MouseEvent('click', { bubbles: true, shiftKey: true }));
    await turn();
    expect(dialog_text()).toBe('Delete preset 3 on CAM 8? Its saved position will be removed. This cannot be undone.');
    document.querySelector<HTMLButtonElement>('.dialog-cancel')!.click();
    await turn();
    expect(sent()).toEqual([]);
  });

  it('show stored, tracking and just-recalled presets of the selected channel, and the Exp switch', async () => {
    const { native, store, bar } = rig();
    const channel = store.desk.channels[0];
    channel.presetStored = [2, 4];
    channel.presetTracking = { '4': true, '2': false };
    channel.expRecallEnabled = true;
    store.states[0].lastPreset = 4;
    store.render();
    const look = (label: string) => {
      const b = button(bar, label);
      return [b.classList.contains('active'), b.style.getPropertyValue('--lit'), b.classList.contains('just-triggered')];
    };
    expect(look('2')).toEqual([true, 'var(--accent)', false]);
    expect(look('4')).toEqual([true, 'var(--auto-amber)', true]);
    expect(look('5')).toEqual([false, 'var(--accent)', false]);
    // A redraw after the tracking changes sets each tint afresh.
    channel.presetTracking = { '4': false, '2': true };
    store.render();
    expect([look('2')[1], look('4')[1]]).toEqual(['var(--auto-amber)', 'var(--accent)']);
    const exp = button(bar, 'Exp On');
    expect(exp.classList.contains('active')).toBe(true);
    native.answer('set_exp_recall', { ...store.desk, channels: store.desk.channels.map((c, i) => (i === 0 ? { ...c, expRecallEnabled: false } : c)) });
    exp.click();
    await vi.runAllTimersAsync();
    expect(native.calls_of('set_exp_recall')).toEqual([{ index: 0, enabled: false }]);
    expect(exp.textContent).toBe('Exp Off');
  });

  it('caption names the platform\'s store modifier', () => {
    expect(presets_caption('MacIntel')).toBe('Presets — click recalls, Option+click stores, Shift+click deletes');
    expect(presets_caption('Linux x86_64')).toBe('Presets — click recalls, Alt+click stores, Shift+click deletes');
    expect(delete_preset_text(9, { name: 'CAM 1', presetStored: [3] })).toContain('Its saved position will be removed.');
  });
});

describe('track delay', () => {
  it('"+" from 1.00s shows 1.25s and sends it; "−" is disabled at 0.00s and "+" at 5.00s', () => {
    const { native, store, bar } = rig();
    const value = () => bar.root.querySelector('.track-delay-value')!.textContent;
    const [minus, plus] = bar.root.querySelectorAll<HTMLButtonElement>('.track-delay-row button');
    expect(value()).toBe('1.00s');
    plus.click();
    expect(value()).toBe('1.25s');
    expect(native.calls_of('set_preset_tracking_delay')).toEqual([{ seconds: 1.25 }]);
    store.desk.presetTrackingDelay = 0;
    store.render();
    expect([value(), minus.disabled, plus.disabled]).toEqual(['0.00s', true, false]);
    store.desk.presetTrackingDelay = 5;
    store.render();
    expect([minus.disabled, plus.disabled]).toEqual([false, true]);
  });
});

describe('selected label and readouts', () => {
  it('show the selected channel', () => {
    const { store, bar } = rig();
    store.desk.channels[4].name = 'Stage Left';
    store.desk.channels[4].protocolKind = 'katoVision';
    Object.assign(store.states[4], { panDegrees: -12.345, tiltDegrees: 3, zoomRatio: 2.25, iso: 800, shutterCode: 9, colorTemperature: 4300 });
    store.select(4);
    const readouts = () => [...bar.root.querySelectorAll('.ptz-readout .readout')].map((r) => r.textContent);
    expect(bar.root.querySelector('.selected-name')!.textContent).toBe('05  Stage Left');
    expect(readouts()).toEqual(['-12.3°', '3.0°', '2.3×', '800', '1/50', '4300K']);
    Object.assign(store.states[4], { gainLabel: '12dB', shutterLabel: '1/100', shutterCode: 99 });
    store.render(4);
    expect(readouts().slice(3, 5)).toEqual(['12dB', '1/100']);
    store.states[4].shutterLabel = '';
    store.render(4);
    expect(readouts()[4]).toBe('—');
  });
});
