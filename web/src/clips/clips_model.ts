// One clips window's state and its card operations: the camera it shows, the
// card info, the listed clips, the picks, the view, the clip in the player,
// copies, deletions, formatting and the status texts. Every change calls the
// window's listeners, which redraw.
import type { ModalDialogOptions } from '../modal_dialog';
import { error_text } from '../settings/builders';
import { call, listen, type NativeSide } from '../store/native';
import type { AlbumInfo, AlbumProgress, ClipEntry } from '../store/native_types';
import type { FlagStorage } from '../store/panel_store';
import { video_address } from './camera_address';
import { card_size, count_text, download_size, duration_text, file_name, file_size } from './clip_formats';
import { pick_clips } from './clip_picking';
import { copy_name, delete_question, format_last_check, format_question, progress_text } from './card_texts';

export type ClipsView = 'list' | 'thumbs';

/** A text for the status line; `error` shows it in the error style. */
export interface StatusText {
  text: string;
  error: boolean;
}

/** What the window asks of its shell: dialogs and the window's full screen. */
export interface ClipsShell {
  /** A folder for copies, starting in `start`; null when cancelled. */
  pick_folder(start: string | null): Promise<string | null>;
  confirm(text: string, options: ModalDialogOptions): Promise<boolean>;
  set_fullscreen(on: boolean): Promise<void>;
  is_fullscreen(): Promise<boolean>;
}

/** The video the window plays: an address to load and play, or none. */
export interface PlayerControl {
  load(address: string | null): void;
}

export interface ClipsModelOptions {
  storage?: FlagStorage;
  shell?: ClipsShell;
}

export const VIEW_KEY = 'tavrin.clips.view';
export const FOLDER_KEY = 'tavrin.clips.folder';
export const PLAYER_ERROR = 'The player could not open this clip. Save a copy to watch it in another player.';
export const PAGE_SIZE = 30;
export const RECORDING_POLL_MS = 2000;
export const NO_CARD_TEXT = 'There is no SD card in this camera.';

const NO_MESSAGE: StatusText = { text: '', error: false };

function stored(storage: FlagStorage | undefined, key: string): string | null {
  try {
    return storage?.getItem(key) ?? null;
  } catch {
    return null;
  }
}

function store(storage: FlagStorage | undefined, key: string, value: string): void {
  try {
    storage?.setItem(key, value);
  } catch {
    // Kept for this window only.
  }
}

const warning = (title: string, okLabel: string): ModalDialogOptions => ({ title, kind: 'warning', okLabel, danger: true });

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
  full_screen = false;

  readonly #native: NativeSide;
  readonly #storage: FlagStorage | undefined;
  readonly #shell: ClipsShell | undefined;
  readonly #listeners: (() => void)[] = [];
  #player: PlayerControl | undefined;
  // The clip being copied and the status text its progress gives.
  #copying: string | null = null;
  #progress = '';

  constructor(native: NativeSide, index: number, options: ClipsModelOptions = {}) {
    this.#native = native;
    this.#storage = options.storage;
    this.#shell = options.shell;
    this.index = index;
    this.name = `Camera ${index + 1}`;
    this.view = stored(options.storage, VIEW_KEY) === 'thumbs' ? 'thumbs' : 'list';
  }

  attach_player(player: PlayerControl): void {
    this.#player = player;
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

  /** Shows the progress of the clip being copied; progress of any other copy is not ours. */
  async follow_progress(): Promise<void> {
    try {
      await listen(this.#native, 'album-progress', (progress) => this.#on_progress(progress));
    } catch {
      // Copies still run, without their percentage.
    }
  }

  /** Reads the card info and the first page of clips; resolves whether it worked. */
  async read_card(): Promise<boolean> {
    this.#set_busy('Reading the card…');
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
    this.#set_busy('');
    if (this.playing && !this.#listed(this.playing.path)) this.play(null);
    else this.#changed();
    return read;
  }

  /** Appends the next page, leaving out clips listed already. */
  async load_more(): Promise<void> {
    this.#set_busy('Loading…');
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
    this.#set_busy('');
    this.#changed();
  }

  /** Copies the targets into a folder the user picks, one at a time, stopping at the first failure. */
  async download(): Promise<void> {
    const targets = this.targets();
    if (targets.length === 0 || !this.#shell) return;
    let folder: string | null;
    try {
      folder = await this.#shell.pick_folder(stored(this.#storage, FOLDER_KEY));
    } catch (error) {
      this.#fail(`Could not open the folder picker (${error_text(error)}).`);
      return;
    }
    if (folder === null) return;
    store(this.#storage, FOLDER_KEY, folder);
    for (const [position, clip] of targets.entries()) {
      this.#copying = clip.path;
      this.#set_busy(`Copying ${position + 1} of ${targets.length}: ${file_name(clip.path)}…`);
      this.#changed();
      try {
        const name = copy_name(clip, this.name, this.preview);
        await call(this.#native, 'album_download', { index: this.index, path: clip.path, preview: this.preview, dir: folder, name });
      } catch (error) {
        this.#fail(error_text(error));
        return;
      }
    }
    this.#finish(`Saved ${count_text(targets.length)} to ${folder}`);
  }

  /** Deletes the targets from the card once the user agrees, then reads the card. */
  async delete_targets(): Promise<void> {
    const targets = this.targets();
    if (targets.length === 0 || !this.#shell) return;
    const agreed = await this.#shell.confirm(delete_question(targets, this.name), warning('Delete from the camera', 'Delete'));
    if (!agreed) return;
    this.#set_busy('Deleting…');
    this.#changed();
    try {
      await call(this.#native, 'album_delete', { index: this.index, paths: targets.map((clip) => clip.path) });
    } catch (error) {
      this.#fail(error_text(error));
      return;
    }
    if (await this.read_card()) this.#finish(`Deleted ${count_text(targets.length)}.`);
  }

  /** Formats the card after two confirmations, the second one typed, then reads the card. */
  async format_card(): Promise<void> {
    if (!this.#shell) return;
    const title = 'Format the SD card';
    if (!(await this.#shell.confirm(format_question(this.name, this.info), warning(title, 'Continue')))) return;
    const last = { ...warning(title, 'Format Card'), requireText: 'FORMAT' };
    if (!(await this.#shell.confirm(format_last_check(this.name), last))) return;
    this.#set_busy('Formatting — this can take a while…');
    this.play(null);
    try {
      await call(this.#native, 'album_format', { index: this.index });
    } catch (error) {
      this.#fail(error_text(error));
      return;
    }
    if (await this.read_card()) this.#finish('The card was formatted.');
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

  /** Makes `clip` (or none) the playing clip, clears the player's error and loads it in the current mode. */
  play(clip: ClipEntry | null): void {
    this.playing = clip;
    this.player_error = '';
    this.#player?.load(clip ? video_address(this.host, clip.path, this.preview) : null);
    this.#changed();
  }

  /** Switches between the low-resolution copy and the full file, and plays the playing clip again. */
  set_preview(preview: boolean): void {
    this.preview = preview;
    this.play(this.playing);
  }

  /** The player could not open what it was given. */
  player_failed(): void {
    if (!this.playing) return;
    this.player_error = PLAYER_ERROR;
    this.#changed();
  }

  /** The theater layout follows at once; the shell's full screen may fail. */
  async set_full_screen(on: boolean): Promise<void> {
    this.full_screen = on;
    try {
      await this.#shell?.set_fullscreen(on);
    } catch (error) {
      this.message = { text: `Full screen failed (${error_text(error)}).`, error: true };
    }
    this.#changed();
  }

  /** After a resize in full screen: leaves it when the window was taken out another way. */
  async window_resized(): Promise<void> {
    if (!this.full_screen || !this.#shell) return;
    try {
      if (await this.#shell.is_fullscreen()) return;
    } catch {
      return;
    }
    if (!this.full_screen) return;
    this.full_screen = false;
    this.#changed();
  }

  set_view(view: ClipsView): void {
    this.view = view;
    store(this.#storage, VIEW_KEY, view);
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

  /** The busy text (or its copy progress), else the player error, else the message. */
  status(): StatusText {
    if (this.busy) return { text: this.#progress || this.busy, error: false };
    if (this.player_error) return { text: this.player_error, error: true };
    return this.message;
  }

  #on_progress(progress: AlbumProgress): void {
    if (!this.busy.startsWith('Copying') || progress.path !== this.#copying) return;
    const text = progress_text(this.busy, progress.done, progress.total);
    if (text === null) return;
    this.#progress = text;
    this.#changed();
  }

  #set_busy(text: string): void {
    this.busy = text;
    this.#progress = '';
    if (text === '') this.#copying = null;
  }

  /** Ends a step with a failure's text in the error style. */
  #fail(text: string): void {
    this.#set_busy('');
    this.message = { text, error: true };
    this.#changed();
  }

  /** Ends a step with its result, shown plain. */
  #finish(text: string): void {
    this.#set_busy('');
    this.message = { text, error: false };
    this.#changed();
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
