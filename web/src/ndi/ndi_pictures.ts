// The main thread's end of the NDI picture Worker: one Worker for the page's
// life, made at the first start, that takes the nine canvases once.
import { page_socket_address } from '../bridge';
import type { PageSocketAddress } from '../page_socket';
import type { FromWorker, ToWorker } from './ndi_worker_protocol';
import NdiWorker from './ndi_worker?worker&inline';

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

  constructor(
    private readonly canvases: HTMLCanvasElement[],
    private readonly events: NdiPictureEvents,
    private readonly address: () => Promise<PageSocketAddress> = page_socket_address,
  ) {}

  async open(channel: number): Promise<void> {
    const run = ++this.#run;
    const address = await this.address();
    return new Promise((resolve, reject) => {
      this.#opening.set(run, { resolve, reject });
      this.#send({ type: 'open', run, address, channel });
    });
  }

  close(): void {
    this.#run += 1;
    this.#settle_opening(new Error('the view stopped'));
    if (this.#worker !== null) this.#send({ type: 'close' });
  }

  report(): Promise<string[]> {
    if (this.#worker === null) return Promise.resolve([]);
    return new Promise((resolve) => {
      this.#reports.push(resolve);
      this.#send({ type: 'report' });
    });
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
