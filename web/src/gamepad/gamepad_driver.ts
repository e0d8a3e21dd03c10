// Drives the selected camera from the first connected gamepad: the first
// stick pans and tilts, a second axis or the triggers zoom, and buttons
// recall presets, step the camera, send it home and step its focus. A poll
// every 33 ms (and on every connect and disconnect) sends only changes, at
// most one drive command every 60 ms apart from stops.
import { log_line } from '../store/native';
import type { PanelStore } from '../store';
import {
  controller_name,
  pan_tilt_key,
  pan_tilt_of,
  read_gamepad,
  zoom_key,
  zoom_of,
  type ButtonName,
  type PadLike,
} from './gamepad_reading';

export const POLL_MS = 33;
export const SEND_GAP_MS = 60;

export type GamepadStore = Pick<PanelStore, 'joystick' | 'selected' | 'desk' | 'states' | 'locked' | 'native' | 'act' | 'select' | 'render'>;

/** Where the driver finds pads, time and its timer; the web view's own by default. */
export interface GamepadDeps {
  /** Absent: the web view has no gamepad interface. */
  pads?: () => readonly (PadLike | null)[];
  now: () => number;
  every: (poll: () => void, ms: number) => void;
  /** Where "gamepadconnected" and "gamepaddisconnected" arrive. */
  events: Pick<EventTarget, 'addEventListener'>;
}

interface DriveState {
  index: number;
  panTilt: string;
  zoom: string;
}

export class GamepadDriver {
  #active: DriveState | null = null;
  #previous_held: ButtonName[] = [];
  #last_send = Number.NEGATIVE_INFINITY;
  #logged_pad: string | null = null;

  constructor(
    private readonly store: GamepadStore,
    private readonly pads: () => readonly (PadLike | null)[],
    private readonly now: () => number,
  ) {}

  poll(): void {
    const { store } = this;
    const pad = this.pads().find((candidate) => candidate?.connected) ?? null;
    const name = pad ? controller_name(pad.id) : '';
    if (name !== store.joystick.name) {
      store.joystick.name = name;
      this.#log(pad ? `connected: ${pad.id} — mapping "${pad.mapping}", ${pad.axes.length} axes, ${pad.buttons.length} buttons` : 'controller gone');
      store.render();
    }
    if (!pad || !store.joystick.enabled) {
      this.stop_all();
      this.#previous_held = [];
      return;
    }

    const reading = read_gamepad(pad);
    if (pad.id !== this.#logged_pad) {
      this.#log(`using the ${reading.layout} layout`);
      this.#logged_pad = pad.id;
    }
    const target = store.selected;
    if (store.states[target]?.status !== 'online' || store.locked) {
      this.stop_all();
      this.#previous_held = reading.held;
      return;
    }
    if (this.#active && this.#active.index !== target) this.stop_all();

    const speeds = store.desk.speeds;
    const pan_tilt = pan_tilt_of(reading, speeds);
    const zoom = zoom_of(reading, speeds);
    const keys = { panTilt: pan_tilt_key(pan_tilt), zoom: zoom_key(zoom) };
    const drive = this.#active ?? { index: target, panTilt: 'stop', zoom: '0' };
    const now = this.now();
    if (keys.panTilt !== drive.panTilt && (keys.panTilt === 'stop' || now - this.#last_send >= SEND_GAP_MS)) {
      void store.act(target, 'drivePanTilt', pan_tilt);
      drive.panTilt = keys.panTilt;
      this.#last_send = now;
    }
    if (keys.zoom !== drive.zoom && (keys.zoom === '0' || now - this.#last_send >= SEND_GAP_MS)) {
      void store.act(target, 'zoomDrive', zoom);
      drive.zoom = keys.zoom;
      this.#last_send = now;
    }
    this.#active = keys.panTilt === 'stop' && keys.zoom === '0' ? null : drive;

    for (const button of reading.held) {
      if (!this.#previous_held.includes(button)) this.#press(button, target);
    }
    this.#previous_held = reading.held;
  }

  stop_all(): void {
    const drive = this.#active;
    if (!drive) return;
    const { pan, tilt } = this.store.desk.speeds;
    if (drive.panTilt !== 'stop') void this.store.act(drive.index, 'drivePanTilt', { direction: 'stop', pan, tilt });
    if (drive.zoom !== '0') void this.store.act(drive.index, 'zoomDrive', { direction: 0, speed: 0 });
    this.#active = null;
  }

  #press(button: ButtonName, target: number): void {
    const { store } = this;
    switch (button) {
      case 'preset1':
      case 'preset2':
      case 'preset3':
      case 'preset4':
        void store.act(target, 'recallPreset', Number(button.slice('preset'.length)));
        break;
      case 'previousCamera':
        this.#step_camera(-1);
        break;
      case 'nextCamera':
        this.#step_camera(1);
        break;
      case 'home':
        void store.act(target, 'home');
        break;
      case 'focusFar':
      case 'focusNear':
        void store.act(target, 'stepFocus', button === 'focusFar');
        break;
    }
  }

  #step_camera(step: number): void {
    const { store } = this;
    const enabled = store.desk.channels.flatMap((channel, index) => (channel.isEnabled ? [index] : []));
    const list = enabled.length > 0 ? enabled : store.desk.channels.map((_, index) => index);
    const position = Math.max(0, list.indexOf(store.selected));
    store.select(list[(position + step + list.length) % list.length]);
  }

  #log(text: string): void {
    joystick_log(this.store, text);
  }
}

const joystick_log = (store: GamepadStore, text: string): void => log_line(store.native, `joystick: ${text}`);

function web_view_deps(): GamepadDeps {
  const gamepads = typeof navigator !== 'undefined' && typeof navigator.getGamepads === 'function' ? navigator.getGamepads.bind(navigator) : undefined;
  return {
    pads: gamepads && (() => gamepads() as readonly (PadLike | null)[]),
    now: () => performance.now(),
    every: (poll, ms) => void setInterval(poll, ms),
    events: window,
  };
}

/** Starts the driver for the main panel; without the gamepad interface it only says so. */
export function start_gamepad_driver(store: GamepadStore, deps: GamepadDeps = web_view_deps()): GamepadDriver | null {
  if (!deps.pads) {
    joystick_log(store, 'the Gamepad API is not available in this web view');
    return null;
  }
  joystick_log(store, 'watching for a controller');
  const driver = new GamepadDriver(store, deps.pads, deps.now);
  const poll = (): void => driver.poll();
  deps.every(poll, POLL_MS);
  deps.events.addEventListener('gamepadconnected', poll);
  deps.events.addEventListener('gamepaddisconnected', poll);
  return driver;
}
