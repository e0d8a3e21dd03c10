// One clips window's state and its card operations: the camera it shows, the
// card info, the listed clips, the picks, the view and the status texts.
// Every change calls the window's listeners, which redraw.
import { error_text } from '../settings/builders';
import { call, type NativeSide } from '../store/native';
import type { AlbumInfo, ClipEntry } from '../store/native_types';
import type { FlagStorage } from '../store/panel_store';
import { card_size, count_text, download_size, duration_text, file_size } from './clip_formats';
import { pick_clips } from './clip_picking';

export type ClipsView = 'list' | 'thumbs';

/** A text for the status line; `error` shows it in the error style. */
export interface StatusText {
  text: string;
  error: boolean;
}

export const VIEW_KEY = 'tavrin.clips.view';
export const PAGE_SIZE = 30;
export const RECORDING_POLL_MS = 2000;
export const NO_CARD_TEXT = 'There is no SD card in this camera.';

const NO_MESSAGE: StatusText = { text: '', error: false };

function stored_view(storage: FlagStorage | undefined): ClipsView {
  try {
    return storage?.getItem(VIEW_KEY) === 'thumbs' ? 'thumbs' : 'list';
  } catch {
    return 'list';
  }
}

export class ClipsModel {
  readonly index: number;
  host = '';
  name: string;
  info: AlbumInfo | null = null;
  clips: ClipEntry[] = [];
  picked = new Set<string>();
  anchor: string | null = null;
  view: ClipsView;
  playing: ClipEntry | null = null;
  preview = true;
  recording = false;
  busy = '';
  message: StatusText = NO_MESSAGE;
  player_error = '';

  readonly #native: NativeSide;
  readonly #storage: FlagStorage | undefined;
  readonly #listeners: (() => void)[] = [];

  constructor(native: NativeSide, index: number, storage?: FlagStorage) {
    this.#native = native;
    this.#storage = storage;
    this.index = index;
    this.name = `Camera ${index + 1}`;
    this.view = stored_view(storage);
  }

  on_change(listener: () => void): void {
    this.#listeners.push(listener);
  }

  /** Asks for the camera's host and name; resolves the failure's text, or null. */
  async load_target(): Promise<string | null> {
    try {
      const target = await call(this.#native, 'album_target', { index: this.index });
      this.host = target.host;
      if (target.name) this.name = target.name;
      return null;
    } catch (error) {
      return error_text(error);
    }
  }

  /** Takes the camera's recording flag from the channel states; a failure changes nothing. */
  async poll_recording(): Promise<void> {
    try {
      const states = await call(this.#native, 'snapshot_all');
      const recording = states[this.index]?.isRecording ?? false;
      if (recording === this.recording) return;
      this.recording = recording;
      this.#changed();
    } catch {
      // The next poll tries again.
    }
  }

  /** Reads the card info and the first page of clips; resolves whether it worked. */
  async read_card(): Promise<boolean> {
    this.busy = 'Reading the card…';
    this.#changed();
    let read = true;
    try {
      const info = await call(this.#native, 'album_info', { index: this.index });
      const clips = info.present ? await this.#list(0) : [];
      this.info = info;
      this.clips = clips;
      this.message = NO_MESSAGE;
    } catch (error) {
      this.info = null;
      this.clips = [];
      this.message = { text: error_text(error), error: true };
      read = false;
    }
    this.picked = new Set();
    if (this.playing && !this.#listed(this.playing.path)) this.playing = null;
    this.busy = '';
    this.#changed();
    return read;
  }

  /** Appends the next page, leaving out clips listed already. */
  async load_more(): Promise<void> {
    this.busy = 'Loading…';
    this.#changed();
    try {
      const page = await this.#list(this.clips.length);
      const listed = new Set(this.clips.map((clip) => clip.path));
      for (const clip of page) {
        if (listed.has(clip.path)) continue;
        listed.add(clip.path);
        this.clips.push(clip);
      }
    } catch (error) {
      this.message = { text: error_text(error), error: true };
    }
    this.busy = '';
    this.#changed();
  }

  pick(path: string, shift: boolean): void {
    const paths = this.clips.map((clip) => clip.path);
    this.picked = pick_clips(paths, this.picked, this.anchor, path, shift);
    this.anchor = path;
    this.#changed();
  }

  pick_all(): void {
    this.picked = new Set(this.clips.map((clip) => clip.path));
    this.#changed();
  }

  pick_none(): void {
    this.picked = new Set();
    this.anchor = null;
    this.#changed();
  }

  /** Makes `clip` (or none) the playing clip and clears the player's error. */
  play(clip: ClipEntry | null): void {
    this.playing = clip;
    this.player_error = '';
    this.#changed();
  }

  set_view(view: ClipsView): void {
    this.view = view;
    try {
      this.#storage?.setItem(VIEW_KEY, view);
    } catch {
      // The view still changes for this window.
    }
    this.#changed();
  }

  /** The picked clips in list order, else the playing clip, else none. */
  targets(): ClipEntry[] {
    const picked = this.clips.filter((clip) => this.picked.has(clip.path));
    if (picked.length > 0) return picked;
    return this.playing ? [this.playing] : [];
  }

  /** The bytes the copies of `clips` take in the current mode. */
  download_bytes(clips: readonly ClipEntry[]): number {
    return clips.reduce((sum, clip) => sum + download_size(clip, this.preview), 0);
  }

  card_present(): boolean {
    return this.info?.present === true;
  }

  /** The card line: "Reading the card…" until the first card info. */
  card_line(): string {
    const info = this.info;
    if (!info) return 'Reading the card…';
    if (!info.present) return 'No SD card';
    let line = `${count_text(info.clipCount)} · ${card_size(info.freeBytes)} free of ${card_size(info.totalBytes)}`;
    if (info.secondsLeft !== 0) line += ` · ${duration_text(info.secondsLeft * 1000)} of recording left`;
    if (this.recording) line += ' · camera is recording';
    return line;
  }

  picked_text(): string {
    const picked = this.clips.filter((clip) => this.picked.has(clip.path));
    if (picked.length > 0) return `${picked.length} picked · ${file_size(this.download_bytes(picked))}`;
    return this.clips.length > 0 ? 'Click clips to pick them · Shift-click a range' : '';
  }

  more_shown(): boolean {
    return this.info !== null && this.clips.length < this.info.clipCount;
  }

  /** What the clip container says when no clip is listed. */
  empty_text(): string {
    if (this.info && !this.info.present) return NO_CARD_TEXT;
    if (this.busy) return '';
    return this.message.text || 'There are no clips on this card.';
  }

  /** The busy text, else the player error, else the message. */
  status(): StatusText {
    if (this.busy) return { text: this.busy, error: false };
    if (this.player_error) return { text: this.player_error, error: true };
    return this.message;
  }

  #list(offset: number): Promise<ClipEntry[]> {
    return call(this.#native, 'album_list', { index: this.index, offset, count: PAGE_SIZE });
  }

  #listed(path: string): boolean {
    return this.clips.some((clip) => clip.path === path);
  }

  #changed(): void {
    for (const listener of this.#listeners) listener();
  }
}
