// The gamepad driver: the speed curve, readings of both layouts, the
// controller's name, and sequences of polls over a scripted pad on a fake clock.
import { describe, expect, it } from 'vitest';
import { GamepadDriver, start_gamepad_driver } from '../../web/src/gamepad/gamepad_driver';
import { controller_name, gamepad_speed, read_gamepad, type PadLike } from '../../web/src/gamepad/gamepad_reading';
import { PanelStore } from '../../web/src/store/panel_store';
import type { ChannelStatus } from '../../web/src/store/native_types';
import { FakeNative } from './support/fake_native';

describe('pure rules', () => {
  it.each([
    [0.14, 12, 0],
    [-0.14, 12, 0],
    [0.15, 12, 1],
    [1, 12, 12],
    [-1, 12, 12],
    [0.5, 12, 3],
    [0.7, 12, 6],
    [0.9, 12, 10],
    [1, 7, 7],
    [0.5, 7, 2],
  ])('gamepad_speed(%f, %i) = %i', (v, maximum, speed) => {
    expect(gamepad_speed(v, maximum)).toBe(speed);
  });

  it.each([
    ['Wireless Controller (STANDARD GAMEPAD Vendor: 054c)', 'Wireless Controller'],
    ['Pad Extended Gamepad', 'Pad'],
    ['Pad  extended GAMEPAD (x)', 'Pad'],
    [' (x)', 'Controller'],
    ['Stick', 'Stick'],
  ])('controller_name(%j) = %j', (id, name) => {
    expect(controller_name(id)).toBe(name);
  });

  it.each([
    ['standard: right stick up and the right trigger zoom in, clamped', 'standard', [0.1, 0.2, 0, -0.6], { 7: 0.8 }, 1, []],
    ['standard: the left trigger zooms out', 'standard', [0, 0, 0, 0], { 6: 0.5 }, -0.5, []],
    ['joystick with a third axis', '', [0, 0, -0.4], {}, -0.4, []],
    ['joystick with two axes, buttons 9 and 12 unmapped', '', [0.3, 0.4], { 9: 1, 12: 1, 5: 1, 0: 1 }, 0, ['preset1', 'nextCamera']],
    ['standard with missing axes and buttons', 'standard', [], { 13: 1, 9: 1 }, 0, ['home', 'focusNear']],
  ] as [string, string, number[], Record<number, number>, number, string[]][])('%s', (_, mapping, axes, pressed, zoom, held) => {
    const reading = read_gamepad(pad({ mapping, axes, pressed, buttons: mapping === 'standard' && axes.length === 0 ? 14 : 17 }));
    expect(reading.zoom).toBeCloseTo(zoom, 6);
    expect(reading.held).toEqual(held);
    expect([reading.x, reading.y]).toEqual([axes[0] ?? 0, axes[1] ?? 0]);
  });
});

function pad({ mapping = 'standard', axes = [0, 0, 0, 0], pressed = {}, buttons = 17, id = 'Pad (STANDARD GAMEPAD)' }: {
  mapping?: string;
  axes?: number[];
  pressed?: Record<number, number>;
  buttons?: number;
  id?: string;
}): PadLike {
  return {
    id,
    mapping,
    connected: true,
    axes,
    buttons: Array.from({ length: buttons }, (_, n) => ({ pressed: (pressed[n] ?? 0) > 0, value: pressed[n] ?? 0 })),
  };
}

// A panel store whose channels 0..7 are online and enabled unless told, with a
// scripted pad, a fake clock and the commands sent as [command, index, type, value].
function rig(enabled: boolean[] = Array(8).fill(true)) {
  const native = new FakeNative().answer('act', null).answer('set_selected', null).answer('ndi_log', null);
  const store = new PanelStore(native);
  store.desk.speeds = { pan: 12, tilt: 10, zoom: 7 };
  store.desk.channels.forEach((channel, index) => (channel.isEnabled = enabled[index]));
  store.states.forEach((state) => (state.status = 'online'));
  let current: PadLike | null = pad({});
  let t = 1000;
  const driver = new GamepadDriver(store, () => [null, current], () => t);
  const stick = (axes: number[], pressed: Record<number, number> = {}): void => {
    current = pad({ axes: [...axes, 0, 0, 0, 0].slice(0, 4), pressed });
  };
  const poll = (ms = 33): void => {
    t += ms;
    driver.poll();
  };
  const sent = (): [string, number, string?, unknown?][] => {
    const calls = native.calls
      .filter(({ command }) => command === 'act' || command === 'set_selected')
      .map(({ command, args }) => {
        const action = args.action as { type: string; value?: unknown } | undefined;
        return (action ? [command, args.index, action.type, action.value] : [command, args.index]) as [string, number, string?, unknown?];
      });
    native.calls.length = 0;
    return calls;
  };
  const status = (index: number, value: ChannelStatus): void => {
    store.states[index] = { ...store.states[index], status: value };
  };
  return { store, native, driver, stick, poll, sent, status, unplug: () => (current = null) };
}

describe('driving', () => {
  it('drives "upRight", then straight "up" with pan 1 after the 60 ms gap, and stops at once on release', () => {
    const { stick, poll, sent } = rig();
    poll();
    sent();
    stick([0.8, -0.8]);
    poll();
    expect(sent()).toEqual([['act', 0, 'drivePanTilt', { direction: 'upRight', pan: 8, tilt: 7 }]]);
    stick([0, -1]);
    poll(33);
    expect(sent()).toEqual([]);
    poll(33);
    expect(sent()).toEqual([['act', 0, 'drivePanTilt', { direction: 'up', pan: 1, tilt: 10 }]]);
    stick([0, 0]);
    poll(1);
    expect(sent()).toEqual([['act', 0, 'drivePanTilt', { direction: 'stop', pan: 12, tilt: 10 }]]);
    poll();
    expect(sent()).toEqual([]);
  });

  it('a zoom change in a poll that just sent pan/tilt waits for a later poll; its stop does not', () => {
    const { stick, poll, sent } = rig();
    stick([0.5, 0, 0, -1]);
    poll();
    expect(sent()).toEqual([['act', 0, 'drivePanTilt', { direction: 'right', pan: 3, tilt: 1 }]]);
    poll(33);
    expect(sent()).toEqual([]);
    poll(33);
    expect(sent()).toEqual([['act', 0, 'zoomDrive', { direction: 1, speed: 7 }]]);
    stick([0.9, 0, 0, 0]);
    poll(60);
    expect(sent()).toEqual([
      ['act', 0, 'drivePanTilt', { direction: 'right', pan: 10, tilt: 1 }],
      ['act', 0, 'zoomDrive', { direction: 0, speed: 0 }],
    ]);
  });

  it('button 5 while driving selects the next channel; the old one stops on the next poll, the new one drives on the poll after', () => {
    const { store, stick, poll, sent } = rig();
    stick([0, -1]);
    poll();
    sent();
    stick([0, -1], { 5: 1 });
    poll(60);
    expect(sent()).toEqual([['set_selected', 1]]);
    expect(store.selected).toBe(1);
    poll(60);
    expect(sent()).toEqual([
      ['act', 0, 'drivePanTilt', { direction: 'stop', pan: 12, tilt: 10 }],
      ['act', 1, 'drivePanTilt', { direction: 'up', pan: 1, tilt: 10 }],
    ]);
  });

  it.each([
    ['no channel enabled: the steps cycle all eight', Array(8).fill(false), 7, 1, 0],
    ['the selected channel not enabled: next picks the second enabled one', [false, true, false, true, false, false, true, false], 0, 1, 3],
    ['previous from the first enabled one wraps to the last', [false, true, false, true, false, false, true, false], 1, -1, 6],
  ] as [string, boolean[], number, number, number][])('%s', (_, enabled, from, step, to) => {
    const { store, stick, poll, sent } = rig(enabled);
    store.selected = from;
    stick([0, 0], step > 0 ? { 5: 1 } : { 4: 1 });
    poll();
    expect(sent()).toEqual([['set_selected', to]]);
  });

  it('a preset held while the camera is offline does not recall when it comes online; pressed again it does', () => {
    const { stick, poll, sent, status } = rig();
    status(0, 'offline');
    stick([0, 0], { 2: 1 });
    poll();
    status(0, 'online');
    poll();
    expect(sent()).toEqual([]);
    stick([0, 0]);
    poll();
    stick([0, 0], { 2: 1, 9: 1, 12: 1 });
    poll();
    expect(sent()).toEqual([
      ['act', 0, 'recallPreset', 3],
      ['act', 0, 'home', undefined],
      ['act', 0, 'stepFocus', true],
    ]);
  });

  // The toolbar keeps the controller's name unless the pad is gone.
  it.each([
    ['locked', (r: ReturnType<typeof rig>) => (r.store.locked = true), 'Pad'],
    ['joystick off', (r: ReturnType<typeof rig>) => (r.store.joystick.enabled = false), 'Pad'],
    ['offline', (r: ReturnType<typeof rig>) => r.status(0, 'offline'), 'Pad'],
    ['pad gone', (r: ReturnType<typeof rig>) => r.unplug(), ''],
  ])('%s: the drive stops and nothing more is sent', (_, change, name) => {
    const r = rig();
    r.stick([1, 0, 0, 1], {});
    r.poll();
    r.poll(60);
    r.sent();
    r.stick([1, 0, 0, 1], { 0: 1 });
    change(r);
    r.poll(60);
    expect(r.sent()).toEqual([
      ['act', 0, 'drivePanTilt', { direction: 'stop', pan: 12, tilt: 10 }],
      ['act', 0, 'zoomDrive', { direction: 0, speed: 0 }],
    ]);
    r.poll(60);
    expect(r.sent()).toEqual([]);
    expect(r.store.joystick.name).toBe(name);
  });
});

describe('start and log', () => {
  const logged = (native: FakeNative): string[] => native.calls_of('ndi_log').map((args) => args.line as string);

  it('logs the watch, the controller once and its layout once, and polls on its timer and on connect events', () => {
    const native = new FakeNative().answer('ndi_log', null).answer('act', null);
    const store = new PanelStore(native);
    const polls: (() => void)[] = [];
    const events = new EventTarget();
    let renders = 0;
    store.subscribe(() => (renders += 1));
    const one = pad({ id: 'Wireless Controller (STANDARD GAMEPAD Vendor: 054c)' });
    start_gamepad_driver(store, { pads: () => [one], now: () => 0, every: (poll, ms) => (expect(ms).toBe(33), polls.push(poll)), events });
    polls[0]();
    events.dispatchEvent(new Event('gamepadconnected'));
    expect(store.joystick.name).toBe('Wireless Controller');
    expect(renders).toBe(1);
    expect(logged(native)).toEqual([
      'joystick: watching for a controller',
      'joystick: connected: Wireless Controller (STANDARD GAMEPAD Vendor: 054c) — mapping "standard", 4 axes, 17 buttons',
      'joystick: using the standard layout',
    ]);
  });

  it('without a gamepad list it says so and starts nothing', () => {
    const native = new FakeNative().answer('ndi_log', null);
    const every = (): void => {
      throw new Error('no timer');
    };
    expect(start_gamepad_driver(new PanelStore(native), { now: () => 0, every, events: new EventTarget() })).toBeNull();
    expect(logged(native)).toEqual(['joystick: the Gamepad API is not available in this web view']);
  });
});
