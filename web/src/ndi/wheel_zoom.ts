// Zooming a camera with the mouse wheel over the NDI pictures: the wheel's
// speed picks the zoom speed, and the zoom stops a moment after the last tick
// (sent twice, as every stop of a drive is).
import type { SpeedDrive } from '../store/native_types';
import { STOP_REPEAT_MS } from '../ptz/ptz_drive';

export const WHEEL_STOP_MS = 160;
const SPEED_CHANGE_MS = 120;
const LINE_PX = 16;
const PAGE_PX = 100;
const DOM_DELTA_LINE = 1;
const DOM_DELTA_PAGE = 2;

/** The wheel's vertical delta in pixels. */
export function wheel_pixels(delta_y: number, delta_mode: number): number {
  if (delta_mode === DOM_DELTA_LINE) return delta_y * LINE_PX;
  if (delta_mode === DOM_DELTA_PAGE) return delta_y * PAGE_PX;
  return delta_y;
}

/** Direction +1 (tele) for a wheel turned up, else −1 (wide), and the speed within the desk's zoom speed. */
export function wheel_drive(pixels: number, desk_speed: number): { direction: 1 | -1; speed: number } {
  return {
    direction: pixels < 0 ? 1 : -1,
    speed: Math.max(1, Math.min(desk_speed, Math.ceil(Math.abs(pixels) / 10))),
  };
}

export interface WheelZoomSide {
  act(index: number, type: 'zoomDrive', value: SpeedDrive): void;
  now(): number;
}

interface Running {
  camera: number;
  direction: number;
  speed: number;
  at: number;
}

export class WheelZoom {
  #running: Running | null = null;
  #timer: ReturnType<typeof setTimeout> | undefined;

  constructor(private readonly side: WheelZoomSide) {}

  /** One wheel event over `camera`, already in pixels. */
  turn(camera: number, pixels: number, desk_speed: number): void {
    const { direction, speed } = wheel_drive(pixels, desk_speed);
    if (this.#running !== null && this.#running.camera !== camera) this.stop();
    const now = this.side.now();
    const running = this.#running;
    if (
      running === null ||
      running.direction !== direction ||
      (running.speed !== speed && now - running.at > SPEED_CHANGE_MS)
    ) {
      this.side.act(camera, 'zoomDrive', { direction, speed });
      this.#running = { camera, direction, speed, at: now };
    }
    clearTimeout(this.#timer);
    this.#timer = setTimeout(() => this.stop(), WHEEL_STOP_MS);
  }

  /** Stops the running zoom, if any: the stop goes to its camera twice. */
  stop(): void {
    clearTimeout(this.#timer);
    const running = this.#running;
    if (running === null) return;
    this.#running = null;
    const stop = { direction: 0, speed: 0 };
    this.side.act(running.camera, 'zoomDrive', stop);
    setTimeout(() => this.side.act(running.camera, 'zoomDrive', stop), STOP_REPEAT_MS);
  }
}
