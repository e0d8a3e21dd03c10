// The NDI picture Worker: reads a start's frame channel from the page socket,
// decodes each shown stream's newest picture and draws it on that stream's
// canvas at the size it is shown, at most once a display frame. It has no
// bridge: levels, log lines, first draws and timing go to the main thread,
// which writes them.
import { open_page_socket, type PageSocket } from '../page_socket';
import { i420_to_rgba } from './i420_to_rgba';
import { BIG_STREAM, frame_line, read_ndi_message } from './ndi_messages';
import { new_timing, note_draw, timing_line, type StreamTiming } from './ndi_timing';
import type { FromWorker, ToWorker } from './ndi_worker_protocol';
import { NewestWins } from './newest_wins';
import { fit_within, jpeg_size, type Size } from './picture_size';

const scope = self as unknown as {
  postMessage(message: FromWorker): void;
  onmessage: ((event: MessageEvent<ToWorker>) => void) | null;
};
const post = (message: FromWorker) => scope.postMessage(message);
// One display frame at 60 Hz. A Worker's own animation frames are held back
// for all its canvases while any one of them has pictures the compositor has
// not taken yet, so each stream keeps its own pace by the clock instead.
const FRAME_MS = 1000 / 60;

let canvases: OffscreenCanvas[] = [];
let boxes: Size[] = [];
let socket: PageSocket | null = null;
let run = 0;
const timings = Array.from({ length: BIG_STREAM + 1 }, new_timing);
const drawn = new Set<number>();
// The once-only lines already posted, so that each goes to the main thread once.
const logged = new Set<string>();

interface Decoded {
  /** Pixels at the drawn size (put as they are), or an image drawn scaled. */
  image: ImageData | ImageBitmap | VideoFrame;
  /** The size it is drawn at. */
  size: Size;
  /** The picture's own size, whatever size it is drawn at. */
  picture: Size;
  decode_ms: number;
}

function log_once(key: string, line: () => string): void {
  if (logged.has(key)) return;
  logged.add(key);
  post({ type: 'log', key, line: line() });
}

// Each stream's planes and pixels, kept from picture to picture: a stream
// has one decoded picture at a time, and fresh memory for every picture
// costs more than the conversion.
interface Buffers {
  planes: Uint8Array;
  pixels: ImageData | null;
}
const buffers: Buffers[] = [];

// An I420 frame becomes the stream's pixels at the size drawn; another
// format is drawn as the frame itself.
async function to_pixels(stream: number, frame: VideoFrame, fit: Size | null): Promise<ImageData | VideoFrame> {
  if (frame.format !== 'I420') return frame;
  const kept = (buffers[stream] ??= { planes: new Uint8Array(0), pixels: null });
  const { codedWidth: width, codedHeight: height } = frame;
  try {
    const size = frame.allocationSize();
    if (kept.planes.length < size) kept.planes = new Uint8Array(size);
    const layout = await frame.copyTo(kept.planes);
    const { width: out_width, height: out_height } = fit ?? { width: frame.displayWidth, height: frame.displayHeight };
    if (kept.pixels === null || kept.pixels.width !== out_width || kept.pixels.height !== out_height) {
      kept.pixels = new ImageData(out_width, out_height);
    }
    i420_to_rgba({ bytes: kept.planes, width, height, layout }, kept.pixels);
    return kept.pixels;
  } finally {
    frame.close();
  }
}

// WebCodecs decodes from the bytes in this process; a Blob for
// createImageBitmap makes a round trip through the browser process first.
async function decode_image(stream: number, jpeg: Uint8Array<ArrayBuffer>, fit: Size | null): Promise<ImageData | ImageBitmap | VideoFrame> {
  if (typeof ImageDecoder === 'function') {
    const decoder = new ImageDecoder({ data: jpeg, type: 'image/jpeg' });
    try {
      return await to_pixels(stream, (await decoder.decode()).image, fit);
    } finally {
      decoder.close();
    }
  }
  const blob = new Blob([jpeg], { type: 'image/jpeg' });
  return fit === null
    ? createImageBitmap(blob)
    : createImageBitmap(blob, { resizeWidth: fit.width, resizeHeight: fit.height, resizeQuality: 'medium' });
}

async function decode(stream: number, bytes: Uint8Array): Promise<Decoded | null> {
  const started = performance.now();
  const jpeg = bytes.subarray(1) as Uint8Array<ArrayBuffer>;
  const size = jpeg_size(jpeg);
  const box = boxes[stream];
  const fit = size !== null && box !== undefined ? fit_within(size, box) : null;
  try {
    const image = await decode_image(stream, jpeg, fit);
    const own = 'displayWidth' in image ? { width: image.displayWidth, height: image.displayHeight } : { width: image.width, height: image.height };
    return { image, size: fit ?? own, picture: size ?? own, decode_ms: performance.now() - started };
  } catch (error) {
    log_once(`fail${stream}`, () => `a frame for stream ${stream} did not decode: ${String(error)}`);
    return null;
  }
}

// Kept pixels are the stream's own; the rest are closed once drawn or dropped.
function release(image: Decoded['image']): void {
  if (!(image instanceof ImageData)) image.close();
}

// The canvas takes the size the picture is drawn at, so that the compositor
// shows it one to one; it is resized only when that size changes.
function draw(stream: number, { image, size, picture, decode_ms }: Decoded): void {
  note_draw(timings[stream] as StreamTiming, performance.now(), decode_ms);
  const canvas = canvases[stream];
  if (canvas !== undefined) {
    if (canvas.width !== size.width || canvas.height !== size.height) {
      canvas.width = size.width;
      canvas.height = size.height;
    }
    const context = canvas.getContext('2d');
    if (image instanceof ImageData) context?.putImageData(image, 0, 0);
    else context?.drawImage(image, 0, 0, size.width, size.height);
    if (!drawn.has(stream)) {
      drawn.add(stream);
      post({ type: 'drawn', stream, width: picture.width, height: picture.height });
    }
  }
  release(image);
}

const pictures = new NewestWins<Uint8Array, Decoded>(
  {
    decode,
    draw,
    discard: ({ image }) => release(image),
    now: () => performance.now(),
    wait: (ms, callback) => void setTimeout(callback, ms),
  },
  FRAME_MS,
);

function receive(message: ArrayBuffer): void {
  const read = read_ndi_message(message);
  if (read === null) return;
  if (read.type === 'levels') {
    const { slot, channels, peak, rms } = read;
    return post({ type: 'levels', slot, channels, peak, rms });
  }
  log_once(`frame${read.stream}`, () => frame_line(read.stream, read.length, read.kind));
  if (read.stream <= BIG_STREAM) pictures.push(read.stream, read.bytes);
}

async function open(next: Extract<ToWorker, { type: 'open' }>): Promise<void> {
  close();
  run = next.run;
  try {
    const opened = await open_page_socket(next.address);
    if (run !== next.run) return opened.close();
    socket = opened;
    opened.onbinary = receive;
    await opened.name_channel(next.channel);
    if (run === next.run) post({ type: 'opened', run: next.run });
  } catch (error) {
    if (run === next.run) post({ type: 'failed', run: next.run, error: String(error) });
  }
}

function close(): void {
  run += 1;
  socket?.close();
  socket = null;
  pictures.drop();
  for (const timing of timings) timing.last_draw = null;
  for (const canvas of canvases) {
    const { width } = canvas;
    canvas.width = width;
  }
}

// A stream hidden stops drawing: its next draw after it shows again is no gap.
function show(next: Size[]): void {
  boxes = next;
  next.forEach(({ width, height }, stream) => {
    const shown = width > 0 && height > 0;
    pictures.show(stream, shown);
    if (!shown && timings[stream] !== undefined) timings[stream].last_draw = null;
  });
}

scope.onmessage = ({ data }) => {
  if (data.type === 'canvases') canvases = data.canvases;
  else if (data.type === 'shown') show(data.boxes);
  else if (data.type === 'open') void open(data);
  else if (data.type === 'close') close();
  else if (data.type === 'report') {
    const lines = [BIG_STREAM, 0].flatMap((stream) => timing_line(stream, timings[stream] as StreamTiming) ?? []);
    post({ type: 'timing', lines });
  }
};
