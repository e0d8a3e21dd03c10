// The main thread's end of the NDI picture Worker: one Worker for the page's
// life, made at the first start, that takes the nine canvases once and is
// told where each is shown: its box in device pixels, none while the canvas
// or the whole page is hidden.
import { page_socket_address } from '../bridge';
import type { PageSocketAddress } from '../page_socket';
import type { FromWorker, ToWorker } from './ndi_worker_protocol';
import type { Size } from './picture_size';
import NdiWorker from './ndi_worker?worker&inline';

const STOPPED = 'the view stopped';

/** What the Worker reports to the view. */
export interface NdiPictureEvents {
  levels(message: Extract<FromWorker, { type: 'levels' }>): void;
  log(key: string, line: string): void;
  drawn(stream: number, width: number, height: number): void;
}

/** The pictures of the view's starts. */
export interface NdiPictures {
  /** Opens a start's socket and names `channel` on it; resolves once it takes messages. */
  open(channel: number): Promise<void>;
  /** Closes the socket, drops the pictures waiting and clears the canvases. */
  close(): void;
  /** The report's timing lines. */
  report(): Promise<string[]>;
}

export class WorkerPictures implements NdiPictures {
  #worker: Worker | null = null;
  #run = 0;
  readonly #opening = new Map<number, { resolve: () => void; reject: (error: Error) => void }>();
  readonly #reports: ((lines: string[]) => void)[] = [];
  // Where each canvas is on screen. The observer starts from 0 × 0, as it
  // reports a canvas only once it is rendered; without one, every canvas
  // counts as shown at the picture's own size.
  readonly #boxes: Size[];

  constructor(
    private readonly canvases: HTMLCanvasElement[],
    private readonly events: NdiPictureEvents,
    private readonly address: () => Promise<PageSocketAddress> = page_socket_address,
  ) {
    const observed = typeof ResizeObserver !== 'undefined';
    this.#boxes = canvases.map(() => (observed ? { width: 0, height: 0 } : { width: Infinity, height: Infinity }));
    if (!observed) return;
    const observer = new ResizeObserver((entries) => {
      for (const entry of entries) this.#boxes[canvases.indexOf(entry.target as HTMLCanvasElement)] = box_of(entry);
      this.#send_shown();
    });
    for (const canvas of canvases) observe_device_pixels(observer, canvas);
    document.addEventListener('visibilitychange', () => this.#send_shown());
  }

  async open(channel: number): Promise<void> {
    const run = ++this.#run;
    const address = await this.address();
    // Stopped or started again while the address was on the way: nothing to open.
    if (run !== this.#run) throw new Error(STOPPED);
    return new Promise((resolve, reject) => {
      this.#opening.set(run, { resolve, reject });
      this.#send({ type: 'open', run, address, channel });
    });
  }

  close(): void {
    this.#run += 1;
    this.#settle_opening(new Error(STOPPED));
    if (this.#worker !== null) this.#send({ type: 'close' });
  }

  report(): Promise<string[]> {
    if (this.#worker === null) return Promise.resolve([]);
    return new Promise((resolve) => {
      this.#reports.push(resolve);
      this.#send({ type: 'report' });
    });
  }

  #send_shown(): void {
    if (this.#worker === null) return;
    const hidden = document.visibilityState === 'hidden';
    this.#send({ type: 'shown', boxes: this.#boxes.map((box) => (hidden ? { width: 0, height: 0 } : box)) });
  }

  #send(message: ToWorker): void {
    this.#worker_started().postMessage(message);
  }

  #worker_started(): Worker {
    if (this.#worker !== null) return this.#worker;
    const worker = new NdiWorker();
    worker.onmessage = ({ data }: MessageEvent<FromWorker>) => this.#receive(data);
    const canvases = this.canvases.map((canvas) => canvas.transferControlToOffscreen());
    worker.postMessage({ type: 'canvases', canvases } satisfies ToWorker, canvases);
    this.#worker = worker;
    this.#send_shown();
    return worker;
  }

  #receive(message: FromWorker): void {
    switch (message.type) {
      case 'opened':
        this.#opening.get(message.run)?.resolve();
        this.#opening.delete(message.run);
        break;
      case 'failed':
        this.#opening.get(message.run)?.reject(new Error(message.error));
        this.#opening.delete(message.run);
        break;
      case 'levels':
        this.events.levels(message);
        break;
      case 'log':
        this.events.log(message.key, message.line);
        break;
      case 'drawn':
        this.events.drawn(message.stream, message.width, message.height);
        break;
      case 'timing':
        this.#reports.shift()?.(message.lines);
        break;
    }
  }

  #settle_opening(error: Error): void {
    for (const { reject } of this.#opening.values()) reject(error);
    this.#opening.clear();
  }
}

// A canvas's box in device pixels, so that a picture decoded at that size
// fills it one to one; 0 × 0 when it is not rendered.
function box_of(entry: ResizeObserverEntry): Size {
  const device = entry.devicePixelContentBoxSize?.[0];
  if (device !== undefined) return { width: device.inlineSize, height: device.blockSize };
  const { width, height } = entry.contentRect;
  return { width: Math.round(width * devicePixelRatio), height: Math.round(height * devicePixelRatio) };
}

function observe_device_pixels(observer: ResizeObserver, canvas: HTMLCanvasElement): void {
  try {
    observer.observe(canvas, { box: 'device-pixel-content-box' });
  } catch {
    observer.observe(canvas);
  }
}
