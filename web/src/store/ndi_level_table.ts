// The page-wide NDI audio levels, one entry per channel. The strip meters and
// the NDI view read it; the "ndi-levels" event and the NDI view's level
// messages write it. An entry is never cleared: it only goes stale.
import type { NdiLevel } from './native_types';
import { CHANNEL_COUNT } from './initial';

/** One channel's levels as fractions 0..1 of full scale, stored at `at` (page clock, ms). */
export interface NdiLevelEntry {
  channels: number;
  peak: [number, number];
  rms: [number, number];
  at: number;
}

export const NdiLevelTable: (NdiLevelEntry | null)[] = Array.from({ length: CHANNEL_COUNT }, () => null);

const fraction = (byte: number): number => byte / 255;

const stored_listeners = new Set<() => void>();

/** Calls `listener` after every store of levels (the meters wake on it). */
export function on_ndi_levels_stored(listener: () => void): void {
  stored_listeners.add(listener);
}

/** Stores one channel's entry (the NDI view's level messages); an index past the table is ignored. */
export function store_ndi_level_entry(index: number, entry: NdiLevelEntry): void {
  if (index >= NdiLevelTable.length) return;
  NdiLevelTable[index] = entry;
  stored_listeners.forEach((listener) => listener());
}

/** Stores the non-null entries of an "ndi-levels" payload (level bytes 0..255) at time `t`. */
export function store_ndi_levels(levels: readonly (NdiLevel | null)[], t: number): void {
  levels.forEach((level, index) => {
    if (level === null || index >= NdiLevelTable.length) return;
    NdiLevelTable[index] = {
      channels: level.channels,
      peak: [fraction(level.peak[0]), fraction(level.peak[1])],
      rms: [fraction(level.rms[0]), fraction(level.rms[1])],
      at: t,
    };
  });
  stored_listeners.forEach((listener) => listener());
}
