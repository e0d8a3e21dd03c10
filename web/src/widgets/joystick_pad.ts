// A joystick pad: held with the pointer, it drives in one of eight directions
// with a magnitude that grows with the distance from the pad's centre.
import { el, type RedrawList } from './dom';
import { HoldState } from './hold_button';

export type JoystickDirection = 'stop' | 'right' | 'upRight' | 'up' | 'upLeft' | 'left' | 'downLeft' | 'down' | 'downRight';

const DIRECTIONS: JoystickDirection[] = ['right', 'upRight', 'up', 'upLeft', 'left', 'downLeft', 'down', 'downRight'];
/** The distance in pixels that gives full magnitude. */
const FULL_TRAVEL = 48;
/** Magnitudes below this are a stop. */
const DEAD_ZONE = 0.12;
/** How far the knob follows the pointer, in pixels. */
const KNOB_TRAVEL = 10;

export interface JoystickReading {
  direction: JoystickDirection;
  magnitude: number;
  /** The knob's offset from the centre. */
  knob: { x: number; y: number };
}

/** The reading for a pointer `dx` pixels right of and `dy` pixels below the pad's centre. */
export function joystick_reading(dx: number, dy: number): JoystickReading {
  const distance = Math.hypot(dx, dy);
  const scale = distance > KNOB_TRAVEL ? KNOB_TRAVEL / distance : 1;
  const knob = { x: dx * scale, y: dy * scale };
  const magnitude = Math.min(1, distance / FULL_TRAVEL);
  if (magnitude < DEAD_ZONE) return { direction: 'stop', magnitude: 0, knob };
  const angle = (Math.atan2(-dy, dx) * 180) / Math.PI;
  const direction = DIRECTIONS[Math.round(((angle + 360) % 360) / 45) % 8];
  return { direction, magnitude, knob };
}

export interface JoystickPadOptions {
  /** Width and height in pixels. */
  size?: number;
  enabled: () => boolean;
  onDrive: (direction: JoystickDirection, magnitude: number) => void;
  onRelease: () => void;
}

export function JoystickPad(redraw: RedrawList, options: JoystickPadOptions): HTMLButtonElement {
  const pad = el('button', 'console icon-button hold pad joystick');
  pad.type = 'button';
  const size = `${options.size ?? 32}px`;
  pad.style.width = size;
  pad.style.height = size;
  const knob = el('span', 'joystick-knob');
  pad.append(knob);

  let centre = { x: 0, y: 0 };
  const place_knob = (x: number, y: number): void => {
    knob.style.transform = `translate(${x}px, ${y}px)`;
  };
  const drive = (event: PointerEvent): void => {
    const reading = joystick_reading(event.clientX - centre.x, event.clientY - centre.y);
    place_knob(reading.knob.x, reading.knob.y);
    options.onDrive(reading.direction, reading.magnitude);
  };
  const hold = new HoldState(
    pad,
    (event) => {
      const rect = pad.getBoundingClientRect();
      centre = { x: rect.left + rect.width / 2, y: rect.top + rect.height / 2 };
      drive(event);
    },
    () => {
      place_knob(0, 0);
      options.onDrive('stop', 0);
      options.onRelease();
    },
  );
  pad.addEventListener('pointermove', (event) => {
    if (hold.pressed) drive(event);
  });

  const update = (): void => {
    pad.disabled = !options.enabled();
    if (pad.disabled) hold.release();
  };
  update();
  redraw.push(update);
  return pad;
}
