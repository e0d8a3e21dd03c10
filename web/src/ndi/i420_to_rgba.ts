// A decoded JPEG's I420 planes (full-range BT.601, as JPEG stores them) to
// RGBA pixels at the size a picture is drawn at: the luma sampled
// bilinearly, the half-size chroma from the nearest sample. The Worker
// converts into pixels it keeps per stream and puts them on the canvas:
// drawing a VideoFrame on a 2D canvas converts it at its own size in fresh
// memory every time, which costs many times this.

/** The three planes of an I420 picture in one buffer, as VideoFrame.copyTo lays them out. */
export interface I420Planes {
  bytes: Uint8Array;
  width: number;
  height: number;
  /** Offset and stride of Y, U and V, in that order. */
  layout: readonly { offset: number; stride: number }[];
}

// Where each target column (or row) samples its source, four numbers each:
// the two luma neighbours, the weight of the second out of 256, and the
// nearest sample of the half-size chroma. One flat table keeps the inner
// loop to a single array.
const TAP = 4;

function taps(source: number, target: number): Int32Array {
  const table = new Int32Array(target * TAP);
  const scale = source / target;
  const chroma = (source + 1) >> 1;
  for (let at = 0; at < target; at += 1) {
    const position = Math.min(Math.max((at + 0.5) * scale - 0.5, 0), source - 1);
    const first = Math.floor(position);
    table[at * TAP] = first;
    table[at * TAP + 1] = Math.min(first + 1, source - 1);
    table[at * TAP + 2] = Math.round((position - first) * 256);
    table[at * TAP + 3] = Math.min(Math.floor(((at + 0.5) * chroma) / target), chroma - 1);
  }
  return table;
}

// The taps of the last sizes asked for, so that a stream of pictures of one
// size works them out once.
const kept_taps = new Map<string, Int32Array>();
function taps_for(source: number, target: number): Int32Array {
  const key = `${source}>${target}`;
  let found = kept_taps.get(key);
  if (found === undefined) {
    if (kept_taps.size >= 64) kept_taps.clear();
    found = taps(source, target);
    kept_taps.set(key, found);
  }
  return found;
}

/** Where the pixels go: an ImageData, or anything shaped like one. */
export interface RgbaPixels {
  width: number;
  height: number;
  data: Uint8ClampedArray;
}

// Each channel clamped to 0–255 by a look-up: a value v is at v + CLAMP_AT.
// The conversion's results lie within -227 and 482.
const CLAMP_AT = 512;
const CLAMP = Uint8Array.from({ length: 3 * CLAMP_AT }, (_, at) => Math.min(Math.max(at - CLAMP_AT, 0), 255));

/**
 * Writes `planes` scaled to `out.width` × `out.height` into `out`, opaque.
 * The planes' chroma is half the size of the luma each way, rounded up.
 */
export function i420_to_rgba(planes: I420Planes, out: RgbaPixels): void {
  const { bytes, width, height, layout } = planes;
  const [luma, blue, red] = layout as [I420Planes['layout'][0], I420Planes['layout'][0], I420Planes['layout'][0]];
  const columns = taps_for(width, out.width);
  const rows = taps_for(height, out.height);
  const pixels = new Uint32Array(out.data.buffer, out.data.byteOffset, out.width * out.height);
  const end = out.width * TAP;
  let at = 0;
  for (let y = 0; y < out.height * TAP; y += TAP) {
    const top = luma.offset + (rows[y] as number) * luma.stride;
    const bottom = luma.offset + (rows[y + 1] as number) * luma.stride;
    const y_weight = rows[y + 2] as number;
    const blue_row = blue.offset + (rows[y + 3] as number) * blue.stride;
    const red_row = red.offset + (rows[y + 3] as number) * red.stride;
    for (let x = 0; x < end; x += TAP) {
      const left = columns[x] as number;
      const right = columns[x + 1] as number;
      const x_weight = columns[x + 2] as number;
      const chroma = columns[x + 3] as number;
      const top_left = bytes[top + left] as number;
      const bottom_left = bytes[bottom + left] as number;
      const upper = (top_left << 8) + ((bytes[top + right] as number) - top_left) * x_weight;
      const lower = (bottom_left << 8) + ((bytes[bottom + right] as number) - bottom_left) * x_weight;
      const luma_value = (((upper << 8) + (lower - upper) * y_weight + 32768) >> 16) + CLAMP_AT;
      const u = (bytes[blue_row + chroma] as number) - 128;
      const v = (bytes[red_row + chroma] as number) - 128;
      const r = CLAMP[luma_value + ((1436 * v + 512) >> 10)] as number;
      const g = CLAMP[luma_value - ((352 * u + 731 * v + 512) >> 10)] as number;
      const b = CLAMP[luma_value + ((1815 * u + 512) >> 10)] as number;
      // Little-endian RGBA: red in the low byte.
      pixels[at] = 0xff000000 | (b << 16) | (g << 8) | r;
      at += 1;
    }
  }
}
