// Per-stream drawing times of the NDI pictures and the report line made of
// them: gaps between draws and decode times, in milliseconds.

export interface StreamTiming {
  last_draw: number | null;
  gaps: number[];
  decodes: number[];
}

export const new_timing = (): StreamTiming => ({ last_draw: null, gaps: [], decodes: [] });

/** The entry at min(count − 1, floor(count × q)) of the list sorted ascending; 0 for none. */
export function percentile(list: readonly number[], q: number): number {
  if (list.length === 0) return 0;
  const sorted = [...list].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(sorted.length * q))];
}

/** Notes one draw at `now` that took `decode_ms` to decode. */
export function note_draw(timing: StreamTiming, now: number, decode_ms: number): void {
  timing.decodes.push(decode_ms);
  if (timing.last_draw !== null) timing.gaps.push(now - timing.last_draw);
  timing.last_draw = now;
}

const MIN_GAPS = 5;

/** The stream's report line, emptying both lists; null (lists kept) below five gaps. */
export function timing_line(stream: number, timing: StreamTiming): string | null {
  const { gaps, decodes } = timing;
  if (gaps.length < MIN_GAPS) return null;
  const fps = (gaps.length * 1000) / gaps.reduce((sum, gap) => sum + gap, 0);
  const line =
    `timing stream ${stream}: ${fps.toFixed(1)} fps drawn, gap p50 ${percentile(gaps, 0.5).toFixed(0)} ms, ` +
    `p95 ${percentile(gaps, 0.95).toFixed(0)} ms, max ${Math.max(...gaps).toFixed(0)} ms; ` +
    `decode p50 ${percentile(decodes, 0.5).toFixed(1)} ms, p95 ${percentile(decodes, 0.95).toFixed(1)} ms`;
  timing.gaps = [];
  timing.decodes = [];
  return line;
}
