// The size of a JPEG picture read from its frame header, and the size to
// decode it at so that it fills the box it is shown in and no more.

export interface Size {
  width: number;
  height: number;
}

// Start-of-frame markers C0..CF, less C4 (Huffman tables), C8 (reserved) and CC (arithmetic conditioning).
const is_frame_start = (marker: number) => marker >= 0xc0 && marker <= 0xcf && marker !== 0xc4 && marker !== 0xc8 && marker !== 0xcc;
// Markers that stand alone, without a length: TEM and the restart markers D0..D7.
const stands_alone = (marker: number) => marker === 0x01 || (marker >= 0xd0 && marker <= 0xd7);
const START_OF_SCAN = 0xda;

/** The width and height in the picture's frame header; null when the bytes are not a JPEG or end before it. */
export function jpeg_size(bytes: Uint8Array): Size | null {
  if (bytes.length < 4 || bytes[0] !== 0xff || bytes[1] !== 0xd8) return null;
  let at = 2;
  while (at + 1 < bytes.length) {
    if (bytes[at] !== 0xff) return null;
    const marker = bytes[at + 1];
    at += 2;
    if (marker === 0xff) {
      at -= 1; // a fill byte before the marker
      continue;
    }
    if (stands_alone(marker)) continue;
    if (marker === START_OF_SCAN || at + 1 >= bytes.length) return null;
    const length = (bytes[at] << 8) | bytes[at + 1];
    if (is_frame_start(marker)) {
      if (at + 6 >= bytes.length) return null;
      const height = (bytes[at + 3] << 8) | bytes[at + 4];
      const width = (bytes[at + 5] << 8) | bytes[at + 6];
      return width > 0 && height > 0 ? { width, height } : null;
    }
    if (length < 2) return null;
    at += length;
  }
  return null;
}

/**
 * The size a `picture` shrinks to so that it fits `box` keeping its aspect,
 * each side at least 1; null when it fits already or the box has no size
 * (it is drawn at its own size).
 */
export function fit_within(picture: Size, box: Size): Size | null {
  if (box.width <= 0 || box.height <= 0) return null;
  const scale = Math.min(box.width / picture.width, box.height / picture.height);
  if (!(scale < 1)) return null;
  return {
    width: Math.max(1, Math.round(picture.width * scale)),
    height: Math.max(1, Math.round(picture.height * scale)),
  };
}
