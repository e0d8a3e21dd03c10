// The NDI picture Worker: reads a start's frame channel from the page socket,
// decodes each stream's newest picture and draws it on that stream's canvas.
// It has no bridge: levels, log lines, first draws and timing go to the main
// thread, which writes them.
import { open_page_socket, type PageSocket } from '../page_socket';
import { BIG_STREAM, frame_line, read_ndi_message } from './ndi_messages';
import { new_timing, note_draw, timing_line, type StreamTiming } from './ndi_timing';
import type { FromWorker, ToWorker } from './ndi_worker_protocol';
import { NewestWins } from './newest_wins';

const scope = self as unknown as {
  postMessage(message: FromWorker): void;
  onmessage: ((event: MessageEvent<ToWorker>) => void) | null;
};
const post = (message: FromWorker) => scope.postMessage(message);

let canvases: OffscreenCanvas[] = [];
let socket: PageSocket | null = null;
let run = 0;
const timings = Array.from({ length: BIG_STREAM + 1 }, new_timing);
const drawn = new Set<number>();

const pictures = new NewestWins<Uint8Array>(async (stream, bytes) => {
  const started = performance.now();
  let image: ImageBitmap;
  try {
    image = await createImageBitmap(new Blob([bytes.subarray(1) as Uint8Array<ArrayBuffer>], { type: 'image/jpeg' }));
  } catch (error) {
    post({ type: 'log', key: `fail${stream}`, line: `a frame for stream ${stream} did not decode: ${String(error)}` });
    return;
  }
  const now = performance.now();
  note_draw(timings[stream] as StreamTiming, now, now - started);
  const canvas = canvases[stream];
  if (canvas !== undefined && socket !== null) {
    if (canvas.width !== image.width || canvas.height !== image.height) {
      canvas.width = image.width;
      canvas.height = image.height;
    }
    canvas.getContext('2d')?.drawImage(image, 0, 0);
    if (!drawn.has(stream)) {
      drawn.add(stream);
      post({ type: 'drawn', stream, width: image.width, height: image.height });
    }
  }
  image.close();
});

function receive(message: ArrayBuffer): void {
  const read = read_ndi_message(message);
  if (read === null) return;
  if (read.type === 'levels') {
    const { slot, channels, peak, rms } = read;
    return post({ type: 'levels', slot, channels, peak, rms });
  }
  post({ type: 'log', key: `frame${read.stream}`, line: frame_line(read.stream, read.length, read.kind) });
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
  pictures.drop_pending();
  for (const timing of timings) timing.last_draw = null;
  for (const canvas of canvases) {
    const { width } = canvas;
    canvas.width = width;
  }
}

scope.onmessage = ({ data }) => {
  if (data.type === 'canvases') canvases = data.canvases;
  else if (data.type === 'open') void open(data);
  else if (data.type === 'close') close();
  else if (data.type === 'report') {
    const lines = [BIG_STREAM, 0].flatMap((stream) => timing_line(stream, timings[stream] as StreamTiming) ?? []);
    post({ type: 'timing', lines });
  }
};
