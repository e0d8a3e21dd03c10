// How a strip meter moves from one display frame to the next: the bar rises
// at once and falls at half of full scale per second; the peak tick holds
// 1.2 s, then falls the same way but never below the bar; a stream without a
// fresh entry for a second is stale and falls to zero.
import type { NdiLevelEntry } from '../store/ndi_level_table';

export const FALL_PER_SECOND = 0.5;
export const PEAK_HOLD_MS = 1200;
export const STALE_AFTER_MS = 1000;
export const HOT_ABOVE = 0.82;
export const NO_TICK_AT_OR_BELOW = 0.001;
export const MAX_STEP_SECONDS = 0.25;

type Pair = [number, number];

export interface MeterState {
  /** The drawn average level of each lane. */
  shown: Pair;
  /** The drawn peak of each lane. */
  peak: Pair;
  /** The clock time until which each lane's peak holds. */
  holdUntil: Pair;
  /** The clock time of the last frame drawn; 0 = none yet. */
  at: number;
  quiet: boolean;
  mono: boolean;
}

export const initial_meter_state = (): MeterState => ({
  shown: [0, 0],
  peak: [0, 0],
  holdUntil: [0, 0],
  at: 0,
  quiet: true,
  mono: false,
});

/** The meter at frame time `t` (ms) from its last frame and its channel's table entry. */
export function meter_step(state: MeterState, entry: NdiLevelEntry | null, t: number): MeterState {
  const stale = entry === null || t - entry.at > STALE_AFTER_MS;
  const dt = state.at === 0 ? 0 : Math.min(MAX_STEP_SECONDS, Math.max(0, (t - state.at) / 1000));
  const fall = FALL_PER_SECOND * dt;
  const next: MeterState = {
    shown: [...state.shown],
    peak: [...state.peak],
    holdUntil: [...state.holdUntil],
    at: t,
    quiet: stale,
    mono: !stale && entry.channels === 1,
  };
  for (const lane of [0, 1] as const) {
    const r = stale ? 0 : entry.rms[lane];
    const p = stale ? 0 : entry.peak[lane];
    next.shown[lane] = r >= state.shown[lane] ? r : Math.max(r, state.shown[lane] - fall);
    if (p >= state.peak[lane]) {
      next.peak[lane] = p;
      next.holdUntil[lane] = t + PEAK_HOLD_MS;
    } else if (t > state.holdUntil[lane]) {
      next.peak[lane] = Math.max(next.shown[lane], state.peak[lane] - fall);
    }
  }
  return next;
}

/** A quiet meter with bar and tick at zero: further frames without a fresh entry change nothing. */
export const meter_at_rest = (state: MeterState): boolean =>
  state.quiet && state.shown[0] === 0 && state.shown[1] === 0 && state.peak[0] === 0 && state.peak[1] === 0;

/** A meter whose strip is not shown: its next frame steps by nothing. */
export const meter_away = (state: MeterState): MeterState => ({ ...state, at: 0 });

export const tick_shown = (peak: number): boolean => peak > NO_TICK_AT_OR_BELOW;
export const fill_hot = (shown: number): boolean => shown > HOT_ABOVE;
