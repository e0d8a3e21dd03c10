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

// Where each target column or row samples its source: the two neighbours and
// the weight of the second, out of 256.
interface Taps {
  first: Int32Array;
  second: Int32Array;
  weight: Int32Array;
}

function taps(source: number, target: number): Taps {
  const result = { first: new Int32Array(target), second: new Int32Array(target), weight: new Int32Array(target) };
  const scale = source / target;
  for (let at = 0; at < target; at += 1) {
    const position = Math.min(Math.max((at + 0.5) * scale - 0.5, 0), source - 1);
    const first = Math.floor(position);
    result.first[at] = first;
    result.second[at] = Math.min(first + 1, source - 1);
    result.weight[at] = Math.round((position - first) * 256);
  }
  return result;
}

// The nearest source sample of each target column or row.
function nearest(source: number, target: number): Int32Array {
  const result = new Int32Array(target);
  for (let at = 0; at < target; at += 1) result[at] = Math.min(Math.floor(((at + 0.5) * source) / target), source - 1);
  return result;
}

// `make` kept for the last sizes asked for, so that a stream of pictures of
// one size works its samples out once.
function by_size<T>(make: (source: number, target: number) => T): (source: number, target: number) => T {
  const kept = new Map<string, T>();
  return (source, target) => {
    const key = `${source}>${target}`;
    let found = kept.get(key);
    if (found === undefined) {
      if (kept.size >= 64) kept.clear();
      found = make(source, target);
      kept.set(key, found);
    }
    return found;
  };
}

const taps_for = by_size(taps);
const nearest_for = by_size(nearest);

const clamp = (value: number) => (value < 0 ? 0 : value > 255 ? 255 : value);

/** Where the pixels go: an ImageData, or anything shaped like one. */
export interface RgbaPixels {
  width: number;
  height: number;
  data: Uint8ClampedArray;
}

/**
 * Writes `planes` scaled to `out.width` × `out.height` into `out`, opaque.
 * The planes' chroma is half the size of the luma each way, rounded up.
 */
export function i420_to_rgba(planes: I420Planes, out: RgbaPixels): void {
  const { bytes, width, height, layout } = planes;
  const [luma, blue, red] = layout as [I420Planes['layout'][0], I420Planes['layout'][0], I420Planes['layout'][0]];
  const columns = taps_for(width, out.width);
  const rows = taps_for(height, out.height);
  const chroma_columns = nearest_for((width + 1) >> 1, out.width);
  const chroma_rows = nearest_for((height + 1) >> 1, out.height);
  const pixels = new Uint32Array(out.data.buffer, out.data.byteOffset, out.width * out.height);
  let at = 0;
  for (let y = 0; y < out.height; y += 1) {
    const y_weight = rows.weight[y] as number;
    const top = luma.offset + (rows.first[y] as number) * luma.stride;
    const bottom = luma.offset + (rows.second[y] as number) * luma.stride;
    const chroma_row = chroma_rows[y] as number;
    const blue_row = blue.offset + chroma_row * blue.stride;
    const red_row = red.offset + chroma_row * red.stride;
    for (let x = 0; x < out.width; x += 1) {
      const left = columns.first[x] as number;
      const right = columns.second[x] as number;
      const x_weight = columns.weight[x] as number;
      const top_left = bytes[top + left] as number;
      const bottom_left = bytes[bottom + left] as number;
      const upper = (top_left << 8) + ((bytes[top + right] as number) - top_left) * x_weight;
      const lower = (bottom_left << 8) + ((bytes[bottom + right] as number) - bottom_left) * x_weight;
      const luma_value = ((upper << 8) + (lower - upper) * y_weight + 32768) >> 16;
      const chroma_column = chroma_columns[x] as number;
      const u = (bytes[blue_row + chroma_column] as number) - 128;
      const v = (bytes[red_row + chroma_column] as number) - 128;
      const r = clamp(luma_value + ((1436 * v + 512) >> 10));
      const g = clamp(luma_value - ((352 * u + 731 * v + 512) >> 10));
      const b = clamp(luma_value + ((1815 * u + 512) >> 10));
      // Little-endian RGBA: red in the low byte.
      pixels[at] = 0xff000000 | (b << 16) | (g << 8) | r;
      at += 1;
    }
  }
}
