// The two-lane audio meter in each strip's header. One display-frame loop
// draws every meter from the page's NDI level table; a frame writes only style
// properties and classes. The loop runs while any meter moves: it stops once
// every meter is at rest and wakes on a new meter or newly stored levels, so an
// idle window asks for no frames.
import { listen, type NativeSide } from '../store/native';
import { NdiLevelTable, on_ndi_levels_stored, store_ndi_levels } from '../store/ndi_level_table';
import { column, el } from '../widgets/dom';
import {
  fill_hot,
  initial_meter_state,
  meter_at_rest,
  meter_away,
  meter_step,
  tick_shown,
  type MeterState,
} from './meter_ballistics';

interface Lane {
  fill: HTMLElement;
  tick: HTMLElement;
}

interface Meter {
  element: HTMLElement;
  index: number;
  lanes: [Lane, Lane];
  state: MeterState;
}

const meters = new Map<number, Meter>();
let looping = false;

function draw(meter: Meter): void {
  const { element, lanes, state } = meter;
  element.classList.toggle('quiet', state.quiet);
  element.classList.toggle('mono', state.mono);
  lanes.forEach(({ fill, tick }, lane) => {
    fill.style.width = `${state.shown[lane] * 100}%`;
    fill.classList.toggle('hot', fill_hot(state.shown[lane]));
    tick.style.left = `${state.peak[lane] * 100}%`;
    tick.style.visibility = tick_shown(state.peak[lane]) ? 'visible' : 'hidden';
  });
}

function frame(t: number): void {
  let moving = false;
  for (const meter of meters.values()) {
    if (meter.element.isConnected) {
      meter.state = meter_step(meter.state, NdiLevelTable[meter.index] ?? null, t);
      draw(meter);
    } else {
      meter.state = meter_away(meter.state);
    }
    moving ||= !meter_at_rest(meter.state);
  }
  looping = moving;
  if (looping) requestAnimationFrame(frame);
}

function wake(): void {
  if (looping) return;
  looping = true;
  requestAnimationFrame(frame);
}

on_ndi_levels_stored(wake);

function lane(): { element: HTMLElement; lane: Lane } {
  const element = el('div', 'meter-lane');
  const fill = el('div', 'meter-fill');
  const tick = el('div', 'meter-tick');
  element.append(fill, tick);
  return { element, lane: { fill, tick } };
}

/** The meter of channel `index` for its strip's header; replaces any earlier meter of that channel. */
export function create_meter(index: number): HTMLElement {
  const element = column('strip-meter');
  element.title = "Audio in this camera's NDI stream";
  const left = lane();
  const right = lane();
  element.append(left.element, right.element);
  meters.set(index, { element, index, lanes: [left.lane, right.lane], state: initial_meter_state() });
  wake();
  return element;
}

/** Keeps the level table up to date from "ndi-levels"; without the event the meters stay quiet. */
export async function start_meters(native: NativeSide): Promise<void> {
  try {
    await listen(native, 'ndi-levels', (levels) => store_ndi_levels(levels, performance.now()));
  } catch {
    // No levels: every meter stays quiet.
  }
}
