// The two-lane audio meter in each strip's header. One display-frame loop,
// started by the first meter and kept for the life of the window, draws every
// meter from the page's NDI level table; a frame writes only style properties
// and classes.
import { listen, type NativeSide } from '../store/native';
import { NdiLevelTable, store_ndi_levels } from '../store/ndi_level_table';
import { column, el } from '../widgets/dom';
import { fill_hot, initial_meter_state, meter_away, meter_step, tick_shown, type MeterState } from './meter_ballistics';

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
  for (const meter of meters.values()) {
    if (!meter.element.isConnected) {
      meter.state = meter_away(meter.state);
      continue;
    }
    meter.state = meter_step(meter.state, NdiLevelTable[meter.index] ?? null, t);
    draw(meter);
  }
  requestAnimationFrame(frame);
}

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
  if (!looping) {
    looping = true;
    requestAnimationFrame(frame);
  }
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
