// The binary messages of the NDI frame channel: a first byte that says what
// the message is, then a JPEG picture (streams 0..8) or six level bytes.
// Pure reading; the Worker and the main thread act on the result.

/** The stream number of the big picture; 0..7 are the cameras' thumbnails. */
export const BIG_STREAM = 8;
/** The first byte of an audio level message. */
export const LEVELS_TAG = 9;

export type NdiMessage =
  | { type: 'levels'; slot: number; channels: number; peak: [number, number]; rms: [number, number] }
  | { type: 'frame'; stream: number; length: number; kind: string; bytes: Uint8Array };

/** The message's bytes: an array buffer or a typed view over the same bytes, a plain array copied. */
export function message_bytes(message: unknown): Uint8Array | null {
  if (message instanceof ArrayBuffer) return new Uint8Array(message);
  if (ArrayBuffer.isView(message)) return new Uint8Array(message.buffer, message.byteOffset, message.byteLength);
  if (Array.isArray(message)) return Uint8Array.from(message as number[]);
  return null;
}

/** "ArrayBuffer" for an array buffer, else the value's object type tag. */
export function message_kind(message: unknown): string {
  return message instanceof ArrayBuffer ? 'ArrayBuffer' : Object.prototype.toString.call(message);
}

/** Reads one message; null for one that is too short. Level bytes stay 0..255. */
export function read_ndi_message(message: unknown): NdiMessage | null {
  const bytes = message_bytes(message);
  if (bytes === null || bytes.length < 2) return null;
  if (bytes[0] === LEVELS_TAG) {
    if (bytes.length < 7) return null;
    return { type: 'levels', slot: bytes[1], channels: bytes[2], peak: [bytes[3], bytes[4]], rms: [bytes[5], bytes[6]] };
  }
  return { type: 'frame', stream: bytes[0], length: bytes.length, kind: message_kind(message), bytes };
}

export function levels_line(levels: Extract<NdiMessage, { type: 'levels' }>): string {
  const { slot, channels, peak, rms } = levels;
  return (
    `first audio levels: camera ${slot + 1}, ${channels} channel(s), peak ${peak[0]}/${peak[1]}, ` +
    `average ${rms[0]}/${rms[1]} (of 255, 255 = 0 dBFS)`
  );
}

export function frame_line(stream: number, length: number, kind: string): string {
  return `first frame for stream ${stream}: ${length} bytes (${kind})`;
}
