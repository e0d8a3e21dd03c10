// What the NDI picture Worker and the page's main thread say to each other.
import type { PageSocketAddress } from '../page_socket';
import type { Size } from './picture_size';

export type ToWorker =
  /** Once, for the page's life: the nine canvases by stream number. */
  | { type: 'canvases'; canvases: OffscreenCanvas[] }
  /** The canvases' boxes on screen in device pixels, by stream number; 0 × 0 is not shown. */
  | { type: 'shown'; boxes: Size[] }
  /** Opens a start's socket (closing any before) and names the channel on it. */
  | { type: 'open'; run: number; address: PageSocketAddress; channel: number }
  /** Closes the socket, drops the pictures waiting and clears the canvases. */
  | { type: 'close' }
  /** Asks for the report's timing lines. */
  | { type: 'report' };

export type FromWorker =
  | { type: 'opened'; run: number }
  | { type: 'failed'; run: number; error: string }
  | { type: 'levels'; slot: number; channels: number; peak: [number, number]; rms: [number, number] }
  /** A line to write once in the life of the page, under its key. */
  | { type: 'log'; key: string; line: string }
  /** The first picture drawn on a stream's canvas, at the picture's size. */
  | { type: 'drawn'; stream: number; width: number; height: number }
  | { type: 'timing'; lines: string[] };
