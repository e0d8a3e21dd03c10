// The stage's VU meter as a pure step: the selected camera's latest levels
// (the target) pulled into the shown bars once per animation frame.

export const VU_STALE_MS = 1000;
export const VU_HOLD_MS = 1200;
const MAX_STEP_S = 0.2;
const RMS_FALL_PER_S = 0.5;
const PEAK_FALL_PER_S = 0.25;
const HOLD_MARK_MIN = 0.004;

export interface VuTarget {
  rms: [number, number];
  peak: [number, number];
  /** When the levels arrived (page clock, ms). */
  at: number;
  channels: number;
}

export interface VuShown {
  rms: [number, number];
  peak: [number, number];
  hold_until: [number, number];
  /** The previous animation frame's time; null until the first frame after a start. */
  frame: number | null;
}

export const new_vu_target = (): VuTarget => ({ rms: [0, 0], peak: [0, 0], at: 0, channels: 0 });
export const new_vu_shown = (): VuShown => ({ rms: [0, 0], peak: [0, 0], hold_until: [0, 0], frame: null });

/** What the meter shows after a step. */
export interface VuLook {
  label: 'AUDIO' | 'NO AUDIO';
  silent: boolean;
  right_hidden: boolean;
  /** Per bar: the part cut away from the top, in %. */
  fill_cut: [number, number];
  /** Per bar: the hold mark's height from the bottom in %, null when hidden. */
  hold: [number | null, number | null];
}

/** One animation frame at `now` (ms); stale levels zero the target. */
export function vu_step(shown: VuShown, target: VuTarget, now: number): VuLook {
  const dt = shown.frame === null ? 0 : Math.min(MAX_STEP_S, (now - shown.frame) / 1000);
  shown.frame = now;
  const stale = now - target.at > VU_STALE_MS;
  if (stale) {
    target.rms = [0, 0];
    target.peak = [0, 0];
  }
  for (const side of [0, 1] as const) {
    shown.rms[side] = Math.max(target.rms[side], shown.rms[side] - RMS_FALL_PER_S * dt);
    if (target.peak[side] >= shown.peak[side]) {
      shown.peak[side] = target.peak[side];
      shown.hold_until[side] = now + VU_HOLD_MS;
    } else if (now > shown.hold_until[side]) {
      shown.peak[side] = Math.max(target.peak[side], shown.peak[side] - PEAK_FALL_PER_S * dt);
    }
  }
  const hold = (side: 0 | 1) => (shown.peak[side] > HOLD_MARK_MIN ? shown.peak[side] * 100 : null);
  return {
    label: stale ? 'NO AUDIO' : 'AUDIO',
    silent: stale,
    right_hidden: target.channels === 1,
    fill_cut: [(1 - shown.rms[0]) * 100, (1 - shown.rms[1]) * 100],
    hold: [hold(0), hold(1)],
  };
}
