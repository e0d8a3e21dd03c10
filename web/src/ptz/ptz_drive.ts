// The moves of the PTZ bar: pan/tilt drives from the pad, the knob and the
// arrow keys, and the zoom buttons' drives. Each drive remembers the channel
// it started on, and its stop goes there, sent at once and again shortly
// after, so that one lost stop never leaves a camera moving. The core runs
// each call as a task of its own, so a stop sent right after a drive may
// reach the camera before it: only the second stop catches that.
import type { ActionArgs, ActionType } from '../store/native_types';
import type { JoystickDirection } from '../widgets/joystick_pad';
import type { PtzStore } from './ptz_store';

export type PanTiltDirection = JoystickDirection;

/** How long after a stop it is sent a second time. */
export const STOP_REPEAT_MS = 150;

type Axis = 'panTilt' | 'zoom';

export class PtzDrive {
  #pan_tilt_target: number | null = null;
  #zoom_target: number | null = null;
  #last_knob_key = '';
  // The second stops waiting to be sent, per axis and channel.
  readonly #repeats = new Map<string, Set<ReturnType<typeof setTimeout>>>();

  constructor(private readonly store: PtzStore) {}

  /** The channel the running pan/tilt drive started on, or null. */
  get panTiltTarget(): number | null {
    return this.#pan_tilt_target;
  }

  // ---- Pan and tilt ----

  /** Drives the selected channel at the desk speeds; it becomes the drive's target. */
  start(direction: PanTiltDirection): void {
    const index = this.store.selected;
    this.#pan_tilt_target = index;
    const { pan, tilt } = this.store.desk.speeds;
    this.#send('panTilt', index, 'drivePanTilt', { direction, pan, tilt });
  }

  /** Stops the running drive's channel (the selected one when none runs), twice. */
  stop(): void {
    const index = this.#pan_tilt_target ?? this.store.selected;
    this.#pan_tilt_target = null;
    const { pan, tilt } = this.store.desk.speeds;
    this.#stop('panTilt', index, 'drivePanTilt', { direction: 'stop', pan, tilt });
  }

  /** A report of the joystick knob; a report that changes nothing sends nothing. */
  knob(direction: PanTiltDirection, magnitude: number): void {
    const { pan, tilt } = this.store.desk.speeds;
    const pan_speed = Math.round(magnitude * pan);
    const tilt_speed = Math.round(magnitude * tilt);
    const key = direction === 'stop' ? 'stop' : `${direction}:${pan_speed}:${tilt_speed}`;
    if (key === this.#last_knob_key) return;
    this.#last_knob_key = key;
    if (direction === 'stop') {
      this.stop();
      return;
    }
    const index = this.#pan_tilt_target ?? this.store.selected;
    this.#pan_tilt_target = index;
    this.#send('panTilt', index, 'drivePanTilt', { direction, pan: Math.max(1, pan_speed), tilt: Math.max(1, tilt_speed) });
  }

  // ---- Zoom buttons ----

  /** direction −1 wide, 1 tele. */
  zoom_start(direction: -1 | 1): void {
    const index = this.store.selected;
    this.#zoom_target = index;
    this.#send('zoom', index, 'zoomDrive', { direction, speed: this.store.desk.speeds.zoom });
  }

  zoom_stop(): void {
    const index = this.#zoom_target ?? this.store.selected;
    this.#zoom_target = null;
    this.#stop('zoom', index, 'zoomDrive', { direction: 0, speed: 0 });
  }

  // ---- Sending ----

  // A drive cancels its channel's repeated stop of the same axis: sent after
  // the drive, that stop would halt a camera whose control is still held.
  #send<T extends ActionType>(axis: Axis, index: number, type: T, ...value: ActionArgs<T>): void {
    this.#pending(axis, index).forEach((timer) => clearTimeout(timer));
    this.#repeats.delete(`${axis}:${index}`);
    void this.store.act(index, type, ...value);
  }

  #stop<T extends ActionType>(axis: Axis, index: number, type: T, ...value: ActionArgs<T>): void {
    void this.store.act(index, type, ...value);
    const pending = this.#pending(axis, index);
    const timer = setTimeout(() => {
      pending.delete(timer);
      void this.store.act(index, type, ...value);
    }, STOP_REPEAT_MS);
    pending.add(timer);
    this.#repeats.set(`${axis}:${index}`, pending);
  }

  #pending(axis: Axis, index: number): Set<ReturnType<typeof setTimeout>> {
    return this.#repeats.get(`${axis}:${index}`) ?? new Set();
  }
}
