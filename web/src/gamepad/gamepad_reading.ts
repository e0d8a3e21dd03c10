// What the gamepad driver reads of a pad at each poll, and the pure rules
// that turn a reading into drive commands: the speed curve, the pan/tilt
// direction, the zoom and the controller's display name.
import type { PanTiltDirection, PanTiltDrive, SpeedDrive as ZoomDrive, Speeds } from '../store/native_types';
import { clamp } from '../widgets/dom';

export type { PanTiltDrive, ZoomDrive };

/** The parts of a web view's gamepad the driver reads. */
export interface PadLike {
  readonly id: string;
  readonly mapping: string;
  readonly connected: boolean;
  readonly axes: readonly number[];
  readonly buttons: readonly { readonly pressed: boolean; readonly value: number }[];
}

export type ButtonName =
  | 'preset1'
  | 'preset2'
  | 'preset3'
  | 'preset4'
  | 'previousCamera'
  | 'nextCamera'
  | 'home'
  | 'focusFar'
  | 'focusNear';

export type Layout = 'standard' | 'joystick';

export interface GamepadReading {
  layout: Layout;
  x: number;
  y: number;
  /** -1 (wide) .. 1 (tele). */
  zoom: number;
  /** The mapped buttons pressed, in map order. */
  held: ButtonName[];
}

const COMMON: [number, ButtonName][] = [
  [0, 'preset1'],
  [1, 'preset2'],
  [2, 'preset3'],
  [3, 'preset4'],
  [4, 'previousCamera'],
  [5, 'nextCamera'],
];

export const BUTTON_MAPS: Record<Layout, readonly [number, ButtonName][]> = {
  standard: [...COMMON, [9, 'home'], [12, 'focusFar'], [13, 'focusNear']],
  joystick: COMMON,
};

export function read_gamepad(pad: PadLike): GamepadReading {
  const layout: Layout = pad.mapping === 'standard' ? 'standard' : 'joystick';
  const axis = (n: number): number => pad.axes[n] ?? 0;
  const button = (n: number): number => pad.buttons[n]?.value ?? 0;
  const zoom =
    layout === 'standard' ? clamp(-axis(3) + button(7) - button(6), -1, 1) : pad.axes.length > 2 ? clamp(axis(2), -1, 1) : 0;
  const held = BUTTON_MAPS[layout].filter(([n]) => pad.buttons[n]?.pressed ?? false).map(([, name]) => name);
  return { layout, x: axis(0), y: axis(1), zoom, held };
}

export const DEAD_ZONE = 0.14;

/** 0 inside the dead zone (its edge included); else a curve up to `maximum`, at least 1. */
export function gamepad_speed(v: number, maximum: number): number {
  const magnitude = Math.abs(v);
  if (magnitude <= DEAD_ZONE) return 0;
  const r = Math.min(1, (magnitude - DEAD_ZONE) / (1 - DEAD_ZONE));
  return Math.max(1, Math.floor(r ** 1.6 * maximum + 0.5));
}

/** The pan/tilt drive of a reading: "stop", or a direction with both speeds (1 for an idle axis). */
export function pan_tilt_of(reading: Pick<GamepadReading, 'x' | 'y'>, speeds: Speeds): PanTiltDrive {
  const pan = gamepad_speed(reading.x, speeds.pan);
  const tilt = gamepad_speed(reading.y, speeds.tilt);
  if (pan === 0 && tilt === 0) return { direction: 'stop', pan: speeds.pan, tilt: speeds.tilt };
  const horizontal = pan === 0 ? '' : reading.x > 0 ? 'Right' : 'Left';
  const vertical = tilt === 0 ? '' : reading.y < 0 ? 'up' : 'down';
  // One of the eight directions: "left", "right", "up", "downLeft", ...
  const direction = (vertical === '' ? horizontal.toLowerCase() : vertical + horizontal) as PanTiltDirection;
  return { direction, pan: Math.max(1, pan), tilt: Math.max(1, tilt) };
}

export function zoom_of(reading: Pick<GamepadReading, 'zoom'>, speeds: Speeds): ZoomDrive {
  const speed = gamepad_speed(reading.zoom, speeds.zoom);
  return { direction: speed === 0 ? 0 : reading.zoom > 0 ? 1 : -1, speed };
}

export const pan_tilt_key = (drive: PanTiltDrive): string =>
  drive.direction === 'stop' ? 'stop' : `${drive.direction}:${drive.pan}:${drive.tilt}`;
export const zoom_key = (drive: ZoomDrive): string => (drive.direction === 0 ? '0' : `${drive.direction}:${drive.speed}`);

/** The pad's id up to " (", without a closing "Extended Gamepad"; "Controller" when nothing is left. */
export function controller_name(id: string): string {
  const cut = id.indexOf(' (');
  const name = (cut < 0 ? id : id.slice(0, cut)).replace(/\s*extended gamepad$/i, '').trim();
  return name === '' ? 'Controller' : name;
}
