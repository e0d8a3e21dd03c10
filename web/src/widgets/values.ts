// Value helpers shared by the strips and bars.
import { ISO_MAXIMUM } from '../tables/catalogues';

const ISO_MINIMUM = 100;

/** A channel or camera number with at least two digits: "01".."08". */
export function two_digits(value: number): string {
  return String(value).padStart(2, '0');
}

/** ISO of a fader or slider position 0..1, on a logarithmic scale from 100 to 6400. */
export function iso_from_position(position: number): number {
  const p = Math.min(1, Math.max(0, position));
  const low = Math.log2(ISO_MINIMUM);
  const iso = 2 ** (low + (Math.log2(ISO_MAXIMUM) - low) * p);
  return Math.min(ISO_MAXIMUM, Math.max(ISO_MINIMUM, Math.round(iso / 100) * 100));
}

/** Position 0..1 of an ISO on the same scale. */
export function position_from_iso(iso: number): number {
  if (!(iso >= ISO_MINIMUM)) return 0;
  const low = Math.log2(ISO_MINIMUM);
  return Math.min(1, (Math.log2(iso) - low) / (Math.log2(ISO_MAXIMUM) - low));
}

/** Exposure compensation of an index in thirds of a stop around index 9: "+1.0", "0.0", "-0.3". */
export function exposure_compensation_text(index: number): string {
  const stops = (index - 9) / 3;
  if (Math.abs(stops) < 0.05) return '0.0';
  const text = stops.toFixed(1);
  return stops > 0 ? `+${text}` : text;
}
