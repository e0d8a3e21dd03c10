// @vitest-environment jsdom
// The strip meters: the ballistics step with a fake clock, the level table
// that "ndi-levels" writes, and one frame of drawing.
import { describe, expect, it, vi } from 'vitest';
import {
  fill_hot,
  initial_meter_state,
  meter_away,
  meter_step,
  tick_shown,
  type MeterState,
} from '../../web/src/strip/meter_ballistics';
import { start_meters } from '../../web/src/strip/strip_meter';
import { NdiLevelTable, store_ndi_levels, type NdiLevelEntry } from '../../web/src/store/ndi_level_table';
import { FakeNative, settle } from './support/fake_native';

const entry = (rms: number, peak: number, at: number, channels = 2): NdiLevelEntry => ({
  channels,
  peak: [peak, peak],
  rms: [rms, rms],
  at,
});

// Steps the meter every `frame` ms from `from` to `to`, with a fresh entry from `level(t)` each frame.
function run(state: MeterState, from: number, to: number, frame: number, level: (t: number) => NdiLevelEntry | null) {
  const frames: { t: number; state: MeterState }[] = [];
  for (let t = from; t <= to; t += frame) {
    state = meter_step(state, level(t), t);
    frames.push({ t, state });
  }
  return frames;
}

describe('meter ballistics', () => {
  it('a peak of 1.0, then quieter sound: the tick holds 1.2 s, falls at 0.5 per second, never below the bar', () => {
    const start = meter_step(initial_meter_state(), entry(0.9, 1, 1000), 1000);
    expect(start.shown).toEqual([0.9, 0.9]);
    expect(start.peak).toEqual([1, 1]);
    const frames = run(start, 1020, 5000, 20, (t) => entry(0.3, 0.3, t));
    for (const { t, state } of frames) {
      const held = t <= 1000 + 1200;
      // The bar falls from 0.9 at 0.5 per second down to the new level.
      expect(state.shown[0]).toBeCloseTo(Math.max(0.3, 0.9 - 0.5 * ((t - 1000) / 1000)), 6);
      expect(state.peak[0]).toBeCloseTo(held ? 1 : Math.max(state.shown[0], 1 - 0.5 * ((t - 2200) / 1000)), 6);
      expect(state.peak[0]).toBeGreaterThanOrEqual(state.shown[0]);
    }
    expect(frames.at(-1)?.state.peak).toEqual([0.3, 0.3]);
  });

  it('rises at once, with the louder peak held again from its own time', () => {
    const quiet = meter_step(initial_meter_state(), entry(0.1, 0.2, 100), 100);
    const loud = meter_step(quiet, entry(0.7, 0.8, 120), 120);
    expect(loud.shown).toEqual([0.7, 0.7]);
    expect(loud.holdUntil).toEqual([1320, 1320]);
  });

  it('an entry older than 1000 ms makes the meter quiet with both targets 0, falling to zero', () => {
    const level = entry(0.6, 0.8, 0);
    let state = meter_step(initial_meter_state(), level, 10);
    state = meter_step(state, level, 1000);
    expect(state.quiet).toBe(false);
    state = meter_step(state, level, 1010);
    expect(state.quiet).toBe(true);
    expect(state.shown[0]).toBeCloseTo(0.6 - 0.5 * 0.01, 6);
    const frames = run(state, 1030, 4000, 20, () => level);
    expect(frames.every(({ state }) => state.quiet)).toBe(true);
    expect(frames.at(-1)?.state.shown).toEqual([0, 0]);
    expect(frames.at(-1)?.state.peak).toEqual([0, 0]);
    expect(meter_step(initial_meter_state(), null, 500).quiet).toBe(true);
  });

  it('a meter back after 60 s steps with dt 0, and a late frame steps by at most 0.25 s', () => {
    const level = entry(0.8, 0.8, 1000);
    const drawn = meter_step(initial_meter_state(), level, 1000);
    const back = meter_step(meter_away(drawn), null, 61000);
    expect(back.shown).toEqual([0.8, 0.8]);
    expect(back.peak).toEqual([0.8, 0.8]);
    const late = meter_step(drawn, null, 3000);
    expect(late.shown[0]).toBeCloseTo(0.8 - 0.5 * 0.25, 6);
    // The first frame of a new meter does not fall either.
    expect(meter_step({ ...initial_meter_state(), shown: [0.5, 0.5] }, null, 90000).shown).toEqual([0.5, 0.5]);
  });

  it('a one-channel stream is mono until it goes stale', () => {
    const mono = meter_step(initial_meter_state(), entry(0.5, 0.5, 0, 1), 0);
    expect(mono.mono).toBe(true);
    expect(meter_step(mono, entry(0.5, 0.5, 0, 1), 1500).mono).toBe(false);
    expect(meter_step(mono, entry(0.5, 0.5, 0, 2), 10).mono).toBe(false);
  });

  it.each([
    [0, false, false],
    [0.001, false, false],
    [0.0011, true, false],
    [0.82, true, false],
    [0.8201, true, true],
  ])('level %f: tick %s, hot %s', (level, tick, hot) => {
    expect(tick_shown(level)).toBe(tick);
    expect(fill_hot(level)).toBe(hot);
  });
});

describe('level table and meters', () => {
  it('stores bytes as fractions, keeps an entry whose payload is null, and ignores a failed subscription', async () => {
    const fake = new FakeNative();
    await start_meters(fake);
    vi.spyOn(performance, 'now').mockReturnValue(5000);
    const levels = Array(8).fill(null);
    levels[2] = { channels: 2, peak: [255, 128], rms: [230, 100] };
    fake.emit('ndi-levels', levels);
    expect(NdiLevelTable[2]).toEqual({ channels: 2, peak: [1, 128 / 255], rms: [230 / 255, 100 / 255], at: 5000 });
    vi.spyOn(performance, 'now').mockReturnValue(5050);
    fake.emit('ndi-levels', Array(8).fill(null));
    expect(NdiLevelTable[2]?.at).toBe(5000);
    vi.restoreAllMocks();

    await expect(start_meters(new FakeNative().refuse_listen('ndi-levels', 'no'))).resolves.toBeUndefined();
  });

  it('one frame draws widths, tick, hot and mono from the table; a meter not in the document is left alone', async () => {
    // Fresh modules: the frame loop is page-wide, and the test above woke it.
    vi.resetModules();
    const { create_meter } = await import('../../web/src/strip/strip_meter');
    const { store_ndi_levels } = await import('../../web/src/store/ndi_level_table');
    const frames: FrameRequestCallback[] = [];
    vi.spyOn(window, 'requestAnimationFrame').mockImplementation((callback) => frames.push(callback));
    const shown = create_meter(4);
    const away = create_meter(5);
    document.body.append(shown);
    expect(shown.title).toBe("Audio in this camera's NDI stream");
    store_ndi_levels([null, null, null, null, { channels: 1, peak: [255, 0], rms: [230, 0] }, { channels: 2, peak: [9, 9], rms: [9, 9] }], 100);
    frames.shift()?.(120);
    const fills = [...shown.querySelectorAll<HTMLElement>('.meter-fill')];
    const ticks = [...shown.querySelectorAll<HTMLElement>('.meter-tick')];
    expect(fills.map((fill) => fill.style.width)).toEqual([`${(230 / 255) * 100}%`, '0%']);
    expect(fills.map((fill) => fill.classList.contains('hot'))).toEqual([true, false]);
    expect(ticks.map((tick) => [tick.style.left, tick.style.visibility])).toEqual([['100%', 'visible'], ['0%', 'hidden']]);
    expect(shown.classList.contains('mono')).toBe(true);
    expect(away.querySelector<HTMLElement>('.meter-fill')?.style.width).toBe('');
    // Fresh levels keep the loop going; once every meter has fallen to rest it
    // asks for no more frames, and newly stored levels wake it.
    expect(frames).toHaveLength(1);
    let t = 120;
    while (frames.length > 0 && t < 60000) frames.shift()?.((t += 100));
    expect(t).toBeLessThan(5000);
    expect(fills.map((fill) => fill.style.width)).toEqual(['0%', '0%']);
    expect(shown.classList.contains('quiet')).toBe(true);
    store_ndi_levels([null, null, null, null, { channels: 2, peak: [9, 9], rms: [9, 9] }], t);
    expect(frames).toHaveLength(1);
    frames.shift()?.(t + 20);
    expect(shown.classList.contains('quiet')).toBe(false);
    shown.remove();
    vi.restoreAllMocks();
  });
});
