// The NDI view in the main panel: the stage with the selected camera's big
// picture and the thumbnails of the cameras, run only while an NDI layout is
// the view mode. While started it keeps the native side sending (a heartbeat
// every 2 s), follows "ndi-status", and carries the NDI recording controls.
// The pictures are read and drawn in a Worker (ndi_pictures.ts); the levels
// it passes on drive the stage's VU meter and the strip meters' table.
import { PageChannel } from '../bridge';
import type { RecordingStore } from '../recording/recording_store';
import { format_hms } from '../recording/recording_texts';
import { error_text } from '../settings/builders';
import { call, listen, log_line, type FlagStorage, type PanelStore } from '../store';
import { NdiLevelTable, store_ndi_level_entry } from '../store/ndi_level_table';
import type { StreamStatus } from '../store/native_types';
import type { RackNdiView } from '../toolbar/rack_arrangement';
import { ConsoleButton } from '../widgets/buttons';
import { el, type RedrawList } from '../widgets/dom';
import { build_stage, build_thumbs, type NdiStage, type NdiThumb } from './ndi_elements';
import { levels_line } from './ndi_messages';
import { WorkerPictures, type NdiPictureEvents, type NdiPictures } from './ndi_pictures';
import { new_vu_shown, new_vu_target, vu_step, type VuLook } from './vu_meter';
import { wheel_pixels, WheelZoom } from './wheel_zoom';
import {
  arm_dot,
  BIG_STREAM,
  cameras_shown,
  column_size,
  grid_cell,
  grid_size,
  info_chip_text,
  layout_covers,
  layout_number,
  message_box,
  NDI_CAMERAS,
  peaking_level_from,
  recording_note,
} from './ndi_rules';

export const HEARTBEAT_MS = 2000;
export const REPORT_MS = 5000;
export const SELECTION_GRACE_MS = 3000;
const GRACE_REDRAW_MS = 3050;
const FRESH_LEVELS_MS = 1500;
const PEAKING_KEY = 'tavrin.focusPeaking';
const PEAKING_LEVELS = ['LOW', 'MED', 'HIGH'];

// Lines written once in the life of the page.
const logged = new Set<string>();

export interface NdiViewOptions {
  storage?: FlagStorage;
  /** A new channel for the pictures of one start. */
  make_channel?: () => PageChannel;
  /** The page's monotonic clock in ms. */
  now?: () => number;
  /** Where the pictures go: the nine canvases by stream number. */
  pictures?: (canvases: HTMLCanvasElement[], events: NdiPictureEvents) => NdiPictures;
}

type Sizing = () => void;

export class NdiView implements RackNdiView {
  readonly stage: HTMLElement;
  readonly thumbnails: HTMLElement;

  readonly #store: PanelStore;
  readonly #recording: RecordingStore;
  readonly #storage: FlagStorage | undefined;
  readonly #make_channel: () => PageChannel;
  readonly #now: () => number;
  readonly #parts: NdiStage;
  readonly #thumbs: NdiThumb[];
  readonly #gridbar: HTMLElement;
  readonly #grid_note: HTMLElement;
  readonly #buttons: RedrawList = [];

  #started = false;
  #start_error = '';
  #streams: StreamStatus[] | null = null;
  #last_layout = -1;
  #peaking: number;
  #grace_until: number[] = Array.from({ length: NDI_CAMERAS }, () => 0);
  #last_selected = -1;
  #grace_timer: ReturnType<typeof setTimeout> | undefined;
  #heartbeat: ReturnType<typeof setInterval> | undefined;
  #report: ReturnType<typeof setInterval> | undefined;
  #unlisten: (() => void) | undefined;
  // The channel handed to the native side by the latest start.
  #channel: PageChannel | undefined;
  // Counts the starts, so that what a stopped run set going finds it is over.
  #run = 0;
  #sizing: Sizing | undefined;
  readonly #pictures: NdiPictures;
  readonly #vu_target = new_vu_target();
  readonly #vu_shown = new_vu_shown();
  #vu_frame: number | undefined;
  readonly #wheel: WheelZoom;

  constructor(store: PanelStore, recording: RecordingStore, options: NdiViewOptions = {}) {
    this.#store = store;
    this.#recording = recording;
    this.#storage = options.storage;
    this.#make_channel = options.make_channel ?? (() => new PageChannel());
    this.#now = options.now ?? (() => performance.now());
    this.#peaking = peaking_level_from(this.#read_storage());

    this.#parts = build_stage();
    this.stage = this.#parts.root;
    const { root, thumbs, gridbar } = build_thumbs();
    this.thumbnails = root;
    this.#thumbs = thumbs;
    this.#gridbar = gridbar;
    this.#grid_note = el('div', 'ndi-rec-note-grid');
    this.#parts.tools.append(this.#record_button(), this.#settings_button(), ...this.#peaking_buttons());
    gridbar.append(this.#record_button(), this.#settings_button(), this.#grid_note);
    thumbs.forEach((thumb, index) => this.#wire_thumb(thumb, index));
    const make_pictures = options.pictures ?? ((canvases, events) => new WorkerPictures(canvases, events));
    this.#pictures = make_pictures([...thumbs.map((thumb) => thumb.canvas), this.#parts.canvas], {
      levels: (message) => this.#receive_levels(message),
      log: (key, line) => this.#log_once(key, line),
      drawn: (stream, width, height) => this.#picture_drawn(stream, width, height),
    });
    this.#wheel = new WheelZoom({ act: (index, type, value) => void store.act(index, type, value), now: this.#now });

    recording.recording_on_change(() => this.#refresh_recording());
    if (typeof ResizeObserver !== 'undefined') new ResizeObserver(() => this.#sizing?.()).observe(this.thumbnails);
    this.#refresh_recording();
  }

  get peaking_level(): number {
    return this.#peaking;
  }

  start(): void {
    if (this.#started) return;
    this.#started = true;
    const run = ++this.#run;
    this.#start_error = '';
    this.#streams = null;
    this.#last_layout = -1;
    const native = this.#store.native;
    void this.#open_pictures(run);
    this.#heartbeat = setInterval(() => void call(native, 'ndi_alive').catch(() => {}), HEARTBEAT_MS);
    this.#report = setInterval(() => this.#write_report(), REPORT_MS);
    this.#vu_shown.frame = null;
    this.#animate_vu();
    listen(native, 'ndi-status', (status) => {
      this.#log_once('status', 'first status event received');
      this.#streams = status.streams;
      this.draw();
    })
      .then((unlisten) => {
        if (run === this.#run && this.#started) this.#unlisten = unlisten;
        else unlisten();
      })
      .catch(() => {});
  }

  // Hands the native side a new channel for this run's pictures, once the
  // page socket takes its messages; a refusal is the start error the stage shows.
  async #open_pictures(run: number): Promise<void> {
    const native = this.#store.native;
    try {
      const channel = this.#make_channel();
      this.#channel = channel;
      await this.#pictures.open(channel.id);
      if (run !== this.#run) return;
      await call(native, 'ndi_start', { onFrame: channel });
      await call(native, 'ndi_set_peaking', { level: this.#peaking });
    } catch (error) {
      if (run !== this.#run) return;
      this.#start_error = error_text(error);
      this.draw();
    }
  }

  stop(): void {
    if (!this.#started) return;
    this.#started = false;
    this.#run += 1;
    clearInterval(this.#heartbeat);
    clearInterval(this.#report);
    clearTimeout(this.#grace_timer);
    if (this.#vu_frame !== undefined) cancelAnimationFrame(this.#vu_frame);
    this.#vu_frame = undefined;
    this.#unlisten?.();
    this.#unlisten = undefined;
    call(this.#store.native, 'ndi_stop').catch(() => {});
    // The channel's callback goes with its run: the native side ends a channel without telling the page.
    this.#channel?.close();
    this.#channel = undefined;
    this.#pictures.close();
    this.#streams = null;
  }

  draw(): void {
    if (!this.#started) return;
    const store = this.#store;
    const now = this.#now();
    const selected = store.selected;
    if (selected !== this.#last_selected) {
      for (const camera of [this.#last_selected, selected]) if (camera >= 0 && camera < NDI_CAMERAS) this.#grace_until[camera] = now + SELECTION_GRACE_MS;
      this.#last_selected = selected;
      clearTimeout(this.#grace_timer);
      this.#grace_timer = setTimeout(() => this.draw(), GRACE_REDRAW_MS);
    }
    const layout = layout_number(store.desk.viewMode);
    if (layout !== this.#last_layout) {
      this.#last_layout = layout;
      call(store.native, 'ndi_set_layout', { layout }).catch(() => {});
    }
    const shown = cameras_shown(store.desk, layout);
    // The selection moves after this draw; draws meanwhile ask only once.
    if (shown.length > 0 && !shown.includes(selected)) {
      queueMicrotask(() => {
        if (store.selected === selected) store.select(shown[0]);
      });
    }

    this.thumbnails.hidden = shown.length === 0;
    this.thumbnails.classList.toggle('grid', layout > 0);
    this.#gridbar.hidden = layout === 0;
    this.#thumbs.forEach((thumb, index) => this.#draw_thumb(thumb, index, layout, now));
    this.#sizing = layout > 0 ? () => this.#size_grid() : () => this.#size_column(shown.length);
    this.#sizing();
    this.#refresh_recording();
    this.#draw_stage(shown.length);
  }

  /**
   * The wheel over the stage, or over a thumbnail in the grid layouts, zooms
   * that camera (the selected one over the stage). Seen before any element.
   */
  install_wheel_zoom(target: Window): void {
    target.addEventListener(
      'wheel',
      (event) => {
        if (event.ctrlKey || event.metaKey || event.altKey || event.deltaY === 0) return;
        if (target.document.querySelector('.modal-overlay') !== null) return;
        const over = event.target instanceof Element ? event.target : null;
        if (over === null) return;
        const thumb = this.thumbnails.classList.contains('grid') ? over.closest<HTMLElement>('.ndi-thumb') : null;
        const in_grid = thumb !== null && this.thumbnails.contains(thumb);
        if (!in_grid && !this.stage.contains(over)) return;
        const store = this.#store;
        const camera = in_grid ? Number(thumb.dataset.camera) : store.selected;
        if (!store.is_controllable(camera)) return;
        event.preventDefault();
        this.#wheel.turn(camera, wheel_pixels(event.deltaY, event.deltaMode), store.desk.speeds.zoom);
      },
      { capture: true, passive: false },
    );
    target.addEventListener('blur', () => this.#wheel.stop());
  }

  // ---- Pictures and levels ----

  #receive_levels({ slot, channels, peak, rms }: Parameters<NdiPictureEvents['levels']>[0]): void {
    const now = this.#now();
    this.#log_once('levels', levels_line({ type: 'levels', slot, channels, peak, rms }));
    const entry = { channels, peak: fractions(peak), rms: fractions(rms), at: now };
    store_ndi_level_entry(slot, entry);
    if (slot === this.#store.selected) Object.assign(this.#vu_target, entry);
  }

  #picture_drawn(stream: number, width: number, height: number): void {
    const canvas = stream === BIG_STREAM ? this.#parts.canvas : this.#thumbs[stream]?.canvas;
    if (canvas === undefined) return;
    this.#log_once(
      `drawn${stream}`,
      `first picture drawn for stream ${stream}: ${width}x${height}, canvas ${canvas.clientWidth}x${canvas.clientHeight}`,
    );
  }

  #animate_vu(): void {
    if (typeof requestAnimationFrame === 'undefined') return;
    this.#vu_frame = requestAnimationFrame(() => {
      if (!this.#started) return;
      this.#show_vu(vu_step(this.#vu_shown, this.#vu_target, this.#now()));
      this.#animate_vu();
    });
  }

  #show_vu(look: VuLook): void {
    const vu = this.#parts.vu;
    const label = vu.querySelector('.ndi-vu-label');
    if (label !== null) label.textContent = look.label;
    vu.classList.toggle('silent', look.silent);
    vu.querySelectorAll<HTMLElement>('.ndi-vu-bar').forEach((bar, side) => {
      if (side > 1) return;
      bar.hidden = side === 1 && look.right_hidden;
      const fill = bar.querySelector<HTMLElement>('.ndi-vu-fill');
      const hold = bar.querySelector<HTMLElement>('.ndi-vu-hold');
      if (fill !== null) fill.style.clipPath = `inset(${look.fill_cut[side]}% 0 0 0)`;
      if (hold !== null) {
        const at = look.hold[side];
        hold.hidden = at === null;
        hold.style.bottom = `${at ?? 0}%`;
      }
    });
  }

  // ---- Drawing ----

  #is_live(stream: number): boolean {
    return this.#start_error === '' && this.#streams?.[stream]?.connected === true;
  }

  #draw_thumb(thumb: NdiThumb, index: number, layout: number, now: number): void {
    const store = this.#store;
    const channel = store.desk.channels[index];
    const root = thumb.root;
    root.hidden = !channel?.isEnabled || !layout_covers(layout, index);
    if (layout > 0) {
      const cell = grid_cell(layout, index);
      root.style.gridColumn = String(cell.column);
      root.style.gridRow = String(cell.row);
    } else {
      root.style.gridColumn = '';
      root.style.gridRow = '';
    }
    const tally = store.channel_tally(index);
    root.classList.toggle('selected', index === store.selected);
    root.classList.toggle('live', this.#is_live(index) || this.#grace_until[index] > now);
    root.classList.toggle('tally-program', tally === 'program');
    root.classList.toggle('tally-preview', tally === 'preview');
    thumb.badge.textContent = badge_text(tally);
    thumb.name.textContent = channel?.name ?? '';
  }

  #draw_stage(shown: number): void {
    const parts = this.#parts;
    const store = this.#store;
    const live = this.#is_live(BIG_STREAM);
    parts.canvas.classList.toggle('live', live);
    const tally = store.channel_tally(store.selected);
    parts.root.classList.toggle('tally-program', tally === 'program');
    parts.root.classList.toggle('tally-preview', tally === 'preview');
    parts.badge.textContent = badge_text(tally);
    const stream = this.#streams?.[BIG_STREAM];
    parts.chip.hidden = !live || stream === undefined;
    if (live && stream !== undefined) parts.chip.textContent = info_chip_text(store.selected, store.desk.channels[store.selected]?.name ?? '', stream);
    parts.vu.hidden = !live;
    parts.message.hidden = live;
    const message = message_box({
      startError: this.#start_error,
      camerasShown: shown,
      streams: this.#streams,
      host: store.desk.channels[store.selected]?.host ?? '',
    });
    parts.messageTitle.textContent = message.title;
    parts.messageDetail.textContent = message.detail;
  }

  // The grid: two columns and rows of the largest 16:9 cell that fits.
  #size_grid(): void {
    const box = this.thumbnails;
    const size = grid_size(box.clientWidth, box.clientHeight);
    if (size === null) return;
    box.style.gridTemplateColumns = `repeat(2, ${size.width}px)`;
    box.style.gridTemplateRows = `repeat(2, ${size.height}px)`;
    box.style.flexBasis = '';
    for (const { root } of this.#thumbs) {
      root.style.width = '';
      root.style.height = '';
    }
  }

  // The column beside the stage: as wide as the thumbnails fit in its height,
  // within a share of the rack.
  #size_column(shown: number): void {
    const box = this.thumbnails;
    box.style.gridTemplateColumns = '';
    box.style.gridTemplateRows = '';
    for (const { root } of this.#thumbs) root.style.width = '';
    const rack = box.parentElement;
    if (rack === null) return;
    const strip = rack.querySelector<HTMLElement>(':scope > .strip');
    const size = column_size({
      height: box.clientHeight,
      rackWidth: rack.clientWidth,
      stripWidth: strip ? strip.getBoundingClientRect().width : null,
      shown,
    });
    if (size === null) return;
    box.style.flexBasis = `${size.width}px`;
    for (const { root } of this.#thumbs) root.style.height = `${size.thumbHeight}px`;
  }

  // ---- Recording and buttons ----

  #refresh_recording(): void {
    const { config, status, message } = this.#recording;
    this.#thumbs.forEach(({ dot }, index) => {
      const look = arm_dot(index, config.armed[index] === true, status.recording, status.channels[index]);
      dot.classList.toggle('armed', look.armed);
      dot.classList.toggle('rolling', look.rolling);
      dot.classList.toggle('warn', look.warn);
      dot.classList.toggle('locked', look.locked);
      dot.title = look.tooltip;
    });
    const note = recording_note(message, status);
    for (const element of [this.#parts.note, this.#grid_note]) {
      element.hidden = note === null;
      element.textContent = note?.text ?? '';
      element.classList.toggle('error', note?.error === true);
    }
    for (const update of this.#buttons) update();
  }

  #wire_thumb(thumb: NdiThumb, index: number): void {
    thumb.root.addEventListener('click', () => this.#store.select(index));
    thumb.dot.addEventListener('click', (event) => {
      event.stopPropagation();
      const recording = this.#recording;
      if (!recording.status.recording) void recording.recording_set_armed(index, recording.config.armed[index] !== true);
    });
  }

  #record_button(): HTMLButtonElement {
    const recording = this.#recording;
    return ConsoleButton(this.#buttons, {
      label: () => (recording.status.recording ? `■ REC ${format_hms(recording.status.elapsedSecs)}` : '● NDI REC'),
      tooltip: 'Record every armed camera (red dot on its thumbnail) to its own file',
      tint: 'var(--live-red)',
      active: () => recording.status.recording,
      onClick: () => void recording.recording_toggle(),
    });
  }

  #settings_button(): HTMLButtonElement {
    return ConsoleButton(this.#buttons, {
      label: 'REC SETTINGS',
      tooltip: 'Format, frame rate, file length and the A/B folders',
      onClick: () => void this.#recording.recording_open_settings(),
    });
  }

  #peaking_buttons(): HTMLElement[] {
    const toggle = ConsoleButton(this.#buttons, {
      label: 'FOCUS PEAKING',
      tooltip: 'Paint the sharp edges red, to focus by eye',
      tint: 'var(--live-red)',
      active: () => this.#peaking > 0,
      onClick: () => this.#set_peaking(this.#peaking > 0 ? 0 : 2),
    });
    const levels = el('div', 'ndi-tool-levels');
    PEAKING_LEVELS.forEach((label, at) => {
      const level = at + 1;
      levels.append(
        ConsoleButton(this.#buttons, {
          label,
          tooltip: `Focus peaking sensitivity: ${label.toLowerCase()}`,
          active: () => this.#peaking === level,
          onClick: () => this.#set_peaking(level),
        }),
      );
    });
    this.#buttons.push(() => (levels.hidden = this.#peaking === 0));
    return [toggle, levels];
  }

  #set_peaking(level: number): void {
    this.#peaking = level;
    try {
      this.#storage?.setItem(PEAKING_KEY, String(level));
    } catch {
      // The level still holds for this page.
    }
    call(this.#store.native, 'ndi_set_peaking', { level }).catch(() => {});
    for (const update of this.#buttons) update();
  }

  #read_storage(): string | null {
    try {
      return this.#storage?.getItem(PEAKING_KEY) ?? null;
    } catch {
      return null;
    }
  }

  // ---- Log ----

  #log_once(key: string, line: string): void {
    if (logged.has(key)) return;
    logged.add(key);
    log_line(this.#store.native, line);
  }

  #write_report(): void {
    const now = this.#now();
    const texts = NdiLevelTable.flatMap((entry, index) =>
      entry !== null && now - entry.at < FRESH_LEVELS_MS ? [`${index + 1}:${Math.round(Math.max(entry.peak[0], entry.peak[1]) * 255)}`] : [],
    );
    const list = texts.length > 0 ? texts.join(' ') : 'none arriving';
    log_line(this.#store.native, `meters (camera:peak) ${list}; selected ${this.#store.selected + 1}`);
    void this.#pictures.report().then((lines) => lines.forEach((line) => log_line(this.#store.native, line)));
  }
}

function badge_text(tally: string | null): string {
  if (tally === 'program') return 'PGM';
  if (tally === 'preview') return 'PVW';
  return '';
}

const fractions = ([left, right]: [number, number]): [number, number] => [left / 255, right / 255];
